/*
 * Turns written documents back into Json::Value: parseFile reads a whole file and hands its text
 * to parseText, and both report success through an optional flag.
 */
#pragma once
// Reading back analytics documents in tests.

#include <json/json.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sstream>
#include <string>

namespace DocumentTestHelpers {

inline Json::Value parseText(const std::string& text, bool* ok = nullptr)
{
    Json::Value value;
    std::istringstream stream(text);
    Json::CharReaderBuilder builder;
    std::string errors;
    const bool parsed = Json::parseFromStream(builder, stream, &value, &errors);
    if (ok)
        *ok = parsed;
    return value;
}

inline Json::Value parseFile(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return Json::Value();
    }
    return parseText(file.readAll().toStdString(), ok);
}

// Every entry of a folder but "." and "..".
inline QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file is noticed; sorting
    // by name gives indexes a fixed meaning.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace DocumentTestHelpers
