// The stored favourites of the preset and look browsers: a settings file
// (Qt's INI form, as the program's settings are stored) read against a
// small catalogue of presets and looks.
#include "FavoritesCatalogue.h"
#include "FavoritesSettings.h"
#include "FuzzSupport.h"

#include <QSettings>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init(fuzz::App::Core);
    fuzz::favoritesPresets();
    fuzz::favoritesLooks();
    fuzz::rememberFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeInput(data, size, "favorites.conf");
    {
        QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
        FavoritesSettings::loadPresets(settings, fuzz::favoritesPresets());
        FavoritesSettings::loadLooks(settings, fuzz::favoritesLooks());
    }
    fuzz::expectNothingWritten();
    return 0;
}
