// The looks directory loader on a look tree made of the input as the
// folder's localize.xml beside a couple of .cube files; it reads the file
// with LookFile::fromFile.
#include "FuzzSupport.h"
#include "LookDirectoryLoader.h"
#include "LookFile.h"
#include "LookGroup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QTemporaryDir dir;
        if (!dir.isValid() || !QDir().mkpath(dir.filePath("looks/Pack")))
            std::abort();
        const QString pack = dir.filePath("looks/Pack");
        writeFile(pack + "/localize.xml", QByteArray(reinterpret_cast<const char*>(data), int(size)));
        const QByteArray cube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
        writeFile(pack + "/first.cube", cube);
        writeFile(pack + "/second.cube", cube);

        LookDirectoryLoader loader(dir.filePath("looks"));
        loader.load(QStringLiteral("fuzz"));
        for (LookGroup* group : loader.groups())
            delete group;
        qDeleteAll(loader.files());
    }
    fuzz::processEvents();
    fuzz::expectNothingWritten();
    return 0;
}
