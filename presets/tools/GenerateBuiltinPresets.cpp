// Writes the eight built-in preset files into the folder given on the
// command line (the source tree's resources/presets).

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

#include "BuiltinPresetSources.h"
#include "Environment.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Settings of its own: the files must not depend on the user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("LumvanePresetGenerator"));
    QCoreApplication::setApplicationName(QStringLiteral("presetgen"));
    Environment::setProductId("Lumvane Photo");
    QString error;
    if (!BuiltinPresetSources::writeAll(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qUtf8Printable(error));
        return 1;
    }
    return 0;
}
