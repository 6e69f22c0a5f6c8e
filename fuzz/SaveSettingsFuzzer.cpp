// The stored output options (SaveSettings.xml in the shared data folder),
// read as a new SaveSettings object reads them, then used to name an
// output file.
#include "FuzzSupport.h"
#include "SaveSettings.h"

#include <QSizeF>

#include <cstdlib>
#include <fstream>

namespace {

std::string g_settingsPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    // Makes the shared folder, once.
    g_settingsPath = SaveSettings::pathForDataFile().toStdString();
    fuzz::rememberFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(g_settingsPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
            std::abort();
    }
    fuzz::rememberFiles();
    SaveSettings settings;
    const QString source = QString::fromStdString(fuzz::home() + "/input/photo.jpg");
    settings.getExampleString(source);
    // A subfolder would be made, as it is when a file is written.
    if (!settings.bSubfolder)
        settings.getOutPath(source, 2);
    settings.getSavedLocations();
    settings.getScaledSize(QSizeF(4000, 3000));
    settings.getJPEGQuality();
    settings.createOutputColorSpace(nullptr, fuzz::home() + "/missing.icm");
    fuzz::expectNothingWritten();
    return 0;
}
