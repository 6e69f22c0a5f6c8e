// Writes the built-in looks and their manifest into the folder given on the
// command line (the bin folder's "lut" folder).

#include <QCoreApplication>
#include <QString>

#include <cstdio>

#include "BuiltinLooks.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <lut folder>\n", argv[0]);
        return 2;
    }
    QString error;
    if (!writeBuiltinLooks(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qUtf8Printable(error));
        return 1;
    }
    return 0;
}
