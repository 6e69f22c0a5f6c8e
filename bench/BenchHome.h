#pragma once
// Points the program's settings, data and cache folders into home, so a
// benchmark neither reads nor changes the user's.

#include <QFile>
#include <QTemporaryDir>

inline void usePrivateHome(const QTemporaryDir& home)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
}
