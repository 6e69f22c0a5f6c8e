// Writes the ProPhoto RGB output profile (made with lcms2) to the path given
// on the command line, creating its folder.

#include <cstdio>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "ColorManagement.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <profile path>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::vector<uint8_t> icc = ColorManagement::proPhotoProfileData();
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (icc.empty() || !file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(icc.data()), qint64(icc.size())) != qint64(icc.size())
        || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
