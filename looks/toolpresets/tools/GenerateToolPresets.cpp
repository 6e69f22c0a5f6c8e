// Writes the built-in tool-preset files from the table in
// BuiltinToolPresetTable.cpp: generate_tool_presets <resources/presets>.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include "BuiltinToolPresetTable.h"
#include "QVXMParams.h"

// Returns 2 for a wrong call and 1 at the first file that cannot be opened, with the files before
// it already written.
int main(int argc, char** argv)
{
    // The selective-colour writer reads the range index from the settings;
    // keep them away from the user's.
    QTemporaryDir settings;
    // Must come before the first QSettings use, since Qt reads this variable when it works out the
    // settings path on Unix.
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("toolpreset-generator"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <presets folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const BuiltinToolPreset& preset : builtinToolPresets()) {
        const QString path = root + QLatin1Char('/') + preset.relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // A fresh stack for each preset, so values set by one apply cannot reach the next file.
        QVXMParams stack(4);
        preset.apply(&stack);
        // The index must be stored before serialize runs, because the writer takes it from the
        // settings and not from the stack. Presets of the other tools keep -1 and skip this.
        if (preset.selectiveColorIndex >= 0)
            QSettings().setValue(QStringLiteral("SelectiveColorIndex"), preset.selectiveColorIndex);
        QXmlStreamWriter writer(&file);
        writer.writeComment(QLatin1Char(' ') + preset.intent + QLatin1Char(' '));
        toolPresetFormat(preset.tool).serialize(&stack, writer);
    }
    return 0;
}
