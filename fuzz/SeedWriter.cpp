// Writes the seed inputs of the fuzz harnesses, made by the project's own
// writers: small images in every format the engine host reads, a DNG, a
// built-in look, preset, settings and favourites files, a string-override
// file, and damaged copies of some of them (cut short or with a header
// byte changed). Usage: lumvane_fuzz_seeds <folder>; each harness gets
// <folder>/<harness>/. The same files come out on every run.
#include "BuiltInPresets.h"
#include "BuiltinLooks.h"
#include "ColorManagement.h"
#include "Environment.h"
#include "FavoritesCatalogue.h"
#include "FavoritesSettings.h"
#include "IVXMAIEngine.h"
#include "ImageFileWriter.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "SaveSettings.h"
#include "TestFiles.h"
#include "persist.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_root;
int g_failures = 0;

// Counts the problem and lets the run go on, so one run can report several; main() turns a count
// above zero into exit status 1.
void fail(const std::string& what)
{
    std::fprintf(stderr, "lumvane_fuzz_seeds: %s\n", what.c_str());
    ++g_failures;
}

// g_root must be set before the first call. A folder left by an earlier run is kept, together with
// its files.
std::string folder(const char* harness)
{
    const std::string path = g_root + "/" + harness;
    fs::create_directories(path);
    return path;
}

// A file that cannot be opened gives an empty vector, not an error; damage() catches that case by
// its size check.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        fail("cannot write " + path);
}

// Two damaged copies beside a valid file: cut to half its length, and
// with one byte of its header changed.
void damage(const std::string& path, size_t headerByte)
{
    std::vector<uint8_t> bytes = readBytes(path);
    // Two bytes are the least that leave something in the cut copy: 2 / 2 keeps one byte.
    if (bytes.size() < 2) {
        fail("nothing to damage in " + path);
        return;
    }
    // Only the extension is taken off and the folder stays, so "x/plain.jpg" gives
    // "x/plain-cut.jpg" and "x/plain-changed.jpg" beside it.
    const std::string stem = fs::path(path).replace_extension().string();
    const std::string ext = fs::path(path).extension().string();
    writeBytes(stem + "-cut" + ext, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    // The index is held to the last byte, so offset 45 in a 10-byte file changes byte 9. XOR with
    // a non-zero value always alters the byte: 0x02 becomes 0x58.
    bytes[std::min(headerByte, bytes.size() - 1)] ^= 0x5A;
    writeBytes(stem + "-changed" + ext, bytes);
}

// Width and height must be at least 2, because the ramps divide by width - 1 and height - 1. In a
// 9 by 7 bitmap of 8 bits, the pixel at x 4, y 3 gets 127, 127, 85 and 111: 255 * 4 / 8, 255 * 3 /
// 6, 255 / 3 and 255 * 7 / 16, each rounded down. The fourth channel stays below the maximum,
// reaching 223 in the last corner.
Bitmap gradient(int width, int height, int bits)
{
    Bitmap b = Bitmap::create(width, height, bits, 4, Bitmap::SRGB);
    const int max = bits == 16 ? 65535 : 255;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v[4] = { max * x / (width - 1), max * y / (height - 1), max / 3, max * (x + y) / (width + height) };
            for (int c = 0; c < 4; ++c) {
                if (bits == 16)
                    reinterpret_cast<uint16_t*>(b.row(y))[4 * x + c] = uint16_t(v[c]);
                else
                    b.row(y)[4 * x + c] = uint8_t(v[c]);
            }
        }
    return b;
}

void writeImage(ImageFileWriter::Type type, const std::string& path, const Bitmap& b, const EncodeOptions& o)
{
    std::string error;
    if (!ImageFileWriter::write(type, path, b, o, &error))
        fail(path + ": " + error);
}

// A 2 by 2 GIF with a two-colour palette; Qt reads GIF but writes none.
std::vector<uint8_t> smallGif()
{
    return { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C, 0, 0, 0, 0, 2, 0,
        2, 0, 0, 2, 3, 0x44, 0x02, 0x05, 0, 0x3B };
}

void imageSeeds()
{
    const std::string dir = folder("image_file");
    const Bitmap small = gradient(9, 7, 8);
    EncodeOptions plain;
    EncodeOptions profiled;
    profiled.iccProfile = ColorManagement::adobeRGBProfileData();
    EncodeOptions withAlpha;
    withAlpha.withAlpha = true;
    EncodeOptions sixteen;
    // Goes with the bitmaps made by gradient(9, 7, 16), so the samples in memory and in the file
    // have the same depth.
    sixteen.bitsPerSample = 16;
    sixteen.withAlpha = true;
    EncodeOptions turned;
    turned.orientation = 6;
    turned.tiffResolutionSet = true;
    turned.tiffXResolution = 300;
    turned.tiffYResolution = 300;
    turned.tiffResolutionUnit = 3;

    writeImage(ImageFileWriter::JPEG, dir + "/plain.jpg", small, plain);
    writeImage(ImageFileWriter::JPEG, dir + "/profiled.jpg", small, profiled);
    writeImage(ImageFileWriter::PNG, dir + "/alpha.png", small, withAlpha);
    writeImage(ImageFileWriter::PNG, dir + "/sixteen.png", gradient(9, 7, 16), sixteen);
    writeImage(ImageFileWriter::PNG, dir + "/profiled.png", small, profiled);
    writeImage(ImageFileWriter::TIFF, dir + "/turned.tif", small, turned);
    writeImage(ImageFileWriter::TIFF, dir + "/sixteen.tif", gradient(9, 7, 16), sixteen);
    writeImage(ImageFileWriter::BMP, dir + "/plain.bmp", small, plain);
    writeBytes(dir + "/small.gif", smallGif());

    // EXIF facts and the colour models the decoder refuses.
    const auto pixel = [](int x, int y) { return uint32_t((x * 40) << 16 | (y * 40) << 8 | 0x80); };
    // writeExif() works on the file writeJpeg() has just made; the || keeps it from running when
    // that file could not be written.
    if (!testimages::writeJpeg(dir + "/exif.jpg", 8, 6, pixel)
        || !testimages::writeExif(dir + "/exif.jpg",
            { { "Exif.Image.Orientation", "8" }, { "Exif.Photo.ISOSpeedRatings", "400" },
                { "Exif.Photo.Flash", "16" }, { "Exif.Image.Make", "Lumvane" }, { "Exif.Image.Model", "Seed" } }))
        fail("exif.jpg");
    // The chain stops at the first image that fails, so the images after it are not written and
    // one failure is counted for the group.
    if (!testimages::writeJpeg(dir + "/gray.jpg", 8, 6, pixel, 1)
        || !testimages::writeJpeg(dir + "/cmyk.jpg", 8, 6, pixel, 4)
        || !testimages::writePng(dir + "/gray.png", 8, 6, pixel, true)
        || !testimages::writeTiff(dir + "/gray.tif", 8, 6, pixel, true))
        fail("grey and CMYK images");

    // damage() reads the finished file back, so these calls must follow the writes. Each adds two
    // files, which makes ten more seeds when all five succeed.
    damage(dir + "/plain.jpg", 20);
    damage(dir + "/alpha.png", 18);
    damage(dir + "/turned.tif", 4);
    damage(dir + "/plain.bmp", 18);
    damage(dir + "/small.gif", 6);
}

void rawSeeds()
{
    const std::string dir = folder("raw_file");
    if (!testimages::writeDng(dir + "/camera.dng", 32, 24, 8, 6))
        fail("camera.dng");
    damage(dir + "/camera.dng", 4);
}

void lookSeeds()
{
    // The folder is deleted when this function returns, so the wanted table has to be copied out
    // before then.
    QTemporaryDir looks;
    QString error;
    if (!looks.isValid() || !writeBuiltinLooks(looks.path(), &error)) {
        fail("built-in looks: " + error.toStdString());
        return;
    }
    // One 16-point table is enough; the hand-made seeds are smaller.
    const BuiltinLook& first = builtinLooks().front();
    const std::string dir = folder("lut_cube");
    // Without overwrite_existing a second run into the same folder would throw here, and nothing
    // catches it.
    fs::copy_file(looks.path().toStdString() + "/" + first.relativePath, dir + "/builtin.cube",
        fs::copy_options::overwrite_existing);
}

// A stand-in scene-detection engine, so that scene groups are read.
class NoScenes : public IVXMAIEngine {
public:
    // A call to this engine returns an empty result instead of stopping the program.
    VXMAIDetection run(const uint8_t*, int, int, int, int, int, int, int32_t*, int32_t*, int32_t*) override
    {
        return {};
    }
    VXMAIDetection runWithDetection(const uint8_t*, int, int, int, int, int, int, const VXMAIDetection*) override
    {
        return {};
    }
    bool accepts(const VXMAIDetection*) override { return false; }
    void reserved3() override { }
    void reserved4() override { }
    VXMAIModelInfo modelInfo(int) override { return {}; }
    void reserved6() override { }
    void reserved7() override { }
    // Must not delete anything: the engine is a local variable of presetSeeds().
    void release() override { }
};

// The first presets of one built-in file, as a file of one group and one
// preset outside it.
void presetSeed(const QString& builtIn, const std::string& path, bool asEditable)
{
    const PresetFile source = PresetFile::fromFile(builtIn, true, true);
    // Three presets are the least that work: the first two stay in the group and the third is
    // copied to stand outside it.
    if (source.groups().isEmpty() || source.groups().first()->presets().size() < 3) {
        fail("cannot read " + builtIn.toStdString());
        qDeleteAll(source.groups());
        return;
    }
    PresetGroup* group = source.groups().first();
    // A list of its own, so taking presets out of the group does not disturb the loop. It also
    // keeps the third preset alive for copyValues() below. With five presets, those at 2, 3 and 4
    // are taken and 0 and 1 remain.
    const QList<QSharedPointer<Preset>> presets = group->presets();
    for (int i = 2; i < presets.size(); ++i)
        group->takePreset(presets.at(i));
    PresetFile out;
    out.setGroups({ group });
    // A new preset takes the values, so clearing its group leaves the one that was read unchanged.
    auto loose = QSharedPointer<Preset>::create();
    loose->copyValues(presets.at(2));
    loose->setGroup(nullptr);
    out.appendUngroupedPreset(loose);
    if (!out.save(QString::fromStdString(path), asEditable))
        fail("cannot write " + path);
    // The kept group is in both source and out, so it is deleted through one of them only, and not
    // before save() has used it.
    qDeleteAll(source.groups());
}

void presetSeeds()
{
    const std::string dir = folder("preset_file");
    BuiltInPresets::registerResources();
    NoScenes engine;
    // Must be set before the built-in files are read, since scene groups are read only while an
    // engine is there.
    Environment::setAiEngine(&engine);
    presetSeed(QStringLiteral(":/presets/portrait.lumvane"), dir + "/portrait.lumvane", true);
    presetSeed(QStringLiteral(":/presets/core.lumvane"), dir + "/scenes.lumvane", false);
    // The engine is destroyed when this function returns; without this the environment would keep
    // a pointer to it.
    Environment::setAiEngine(nullptr);
    damage(dir + "/portrait.lumvane", 45);
}

void saveSettingsSeeds()
{
    const std::string dir = folder("save_settings");
    const std::string stored = SaveSettings::pathForDataFile().toStdString();
    SaveSettings settings;
    // A new SaveSettings object reads the stored options, so they are reset to make this seed hold
    // the defaults whatever was there.
    settings.toDefault();
    if (!settings.save())
        fail("cannot write " + stored);
    // save() writes to one fixed path, so each variant is copied out before the next save replaces
    // it.
    fs::copy_file(stored, dir + "/defaults.xml", fs::copy_options::overwrite_existing);

    settings.iWhereMode = 1;
    settings.bSubfolder = true;
    settings.sSubfolder = QStringLiteral("Corrected");
    settings.iNameTemplate = 2;
    // The characters <, & and > have to be escaped in XML, so this value makes the seed carry
    // escaped text.
    settings.sPrefix = QStringLiteral("fixed_<&>");
    settings.iFileType = 3;
    settings.bResize = true;
    settings.iResizeMode = 7;
    settings.iCustomW = 1200;
    settings.iCustomH = 800;
    settings.iColorSpace = 2;
    settings.setSavedLocations({ QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b") });
    if (!settings.save())
        fail("cannot write " + stored);
    fs::copy_file(stored, dir + "/changed.xml", fs::copy_options::overwrite_existing);
    // Leaves no changed options behind for a SaveSettings object made later in the run.
    fs::remove(stored);
    damage(dir + "/changed.xml", 60);
}

void favoritesSeeds()
{
    const std::string dir = folder("favorites");
    const std::string path = dir + "/favorites.conf";
    // QSettings keeps the keys already in a file, so entries from an earlier run would otherwise
    // stay among the new ones.
    fs::remove(path);
    {
        QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
        FavoritesSettings::savePresets(settings, fuzz::allFavoritePresets());
        FavoritesSettings::saveLooks(settings, fuzz::allFavoriteLooks());
        // An entry in the older form, with a dash.
        settings.setValue(QStringLiteral("favorite-presets/Old"), QStringLiteral("My-Group-Portrait"));
        // Writes the file now, so that status() covers the write as well. The block then ends the
        // object before damage() reads the file.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            fail("cannot write " + path);
    }
    damage(path, 3);
}

void stringOverrideSeeds()
{
    const std::string dir = folder("string_overrides");
    std::ofstream out(dir + "/pages.txt", std::ios::trunc);
    // Each page gives one line, a quoted address, an equals sign, a quoted replacement and a
    // semicolon. The keys come from Environment, so they follow its addresses when those change.
    for (const QUrl& page : { Environment::userManualUrl(), Environment::supportUrl(), Environment::communityUrl() })
        out << '"' << page.toString().toStdString() << "\"=\"https://example.invalid/page?p=1\";\n";
    out << "\"A\"=\"B\";\n";
    if (!out)
        fail("pages.txt");
}

// The models pnn-build wrote into the build's resources folder.
void pnnModelSeeds()
{
    const std::string dir = folder("pnn_model");
    int copied = 0;
    // Looks at this one folder without going into subfolders, and throws if the folder does not
    // exist.
    for (const auto& entry : fs::directory_iterator(PNN_MODELS_DIR)) {
        if (entry.path().extension() != ".pnn")
            continue;
        fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string(), fs::copy_options::overwrite_existing);
        ++copied;
    }
    // An empty result counts as a failure, so a build without models does not pass unnoticed. The
    // message is joined at compile time, which needs PNN_MODELS_DIR to be a string literal.
    if (copied == 0)
        fail("no .pnn models in " PNN_MODELS_DIR);
}

// The built-in files of the three local-adjustment tools.
void toolPresetSeeds()
{
    for (const char* tool : { "FinishingTools", "GraduatedFilter", "SelectiveColor" }) {
        std::string name = tool;
        // Lowers the name for the folder only, so "FinishingTools" gives
        // "tool_preset_finishingtools"; the source path below keeps the capitals. The cast to
        // unsigned char is needed because tolower() is undefined for negative values.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string dir = folder(("tool_preset_" + name).c_str());
        // The panels read the same files.
        const bool panel = name != "selectivecolor";
        // Stays empty for the selective colour tool, and is then not used below.
        const std::string panelDir = panel ? folder(("tool_preset_panel_" + name).c_str()) : std::string();
        int copied = 0;
        for (const auto& entry : fs::recursive_directory_iterator(std::string(TOOL_PRESETS_DIR "/") + tool)) {
            if (!entry.is_regular_file())
                continue;
            // Files from all subfolders land in one folder, so they are numbered 0, 1, 2 and so on
            // to keep equal names apart. The extension is kept.
            const std::string target = "/" + std::to_string(copied++) + entry.path().extension().string();
            fs::copy_file(entry.path(), dir + target, fs::copy_options::overwrite_existing);
            if (panel)
                fs::copy_file(entry.path(), panelDir + target, fs::copy_options::overwrite_existing);
        }
        if (copied == 0)
            fail(std::string("no built-in presets of ") + tool);
    }
}

// A store as the analytics code writes it: a few events of two sessions
// and a client id.
void analyticsStoreSeeds()
{
    const std::string path = folder("analytics_store") + "/analytics.db";
    // Events are added to a store that exists, so a second run would otherwise make a larger file
    // than the first.
    fs::remove(path);
    {
        Persister store(path);
        // SQLITE_DONE is SQLite's code for a statement that ran to its end; the first event that
        // returns another code stops the rest.
        if (store.storeEvent("{\"event\":\"start\"}", "session-1") != SQLITE_DONE
            || store.storeEvent("{\"event\":\"open\",\"files\":2}", "session-1") != SQLITE_DONE
            || store.storeEvent("{\"event\":\"save\"}", "session-2") != SQLITE_DONE)
            fail("analytics store");
        store.setClientId("00000000-0000-4000-8000-000000000000");
    }
    // Checked after the block, when the store has been closed.
    if (!fs::exists(path))
        fail("analytics store: no file");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumvane_fuzz_seeds <folder>\n");
        return 2;
    }
    // Settings and data go to a folder of this run only.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before the application object and any settings exist, so that paths worked out from
    // these variables lie in the temporary folder. That folder is declared before app and so is
    // removed after app is gone.
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    Environment::setProductId("Lumvane Photo");
    // Every seed function builds its paths from this, so it comes before them all.
    g_root = argv[1];
    fs::create_directories(g_root);

    imageSeeds();
    rawSeeds();
    lookSeeds();
    presetSeeds();
    saveSettingsSeeds();
    favoritesSeeds();
    stringOverrideSeeds();
    pnnModelSeeds();
    analyticsStoreSeeds();
    toolPresetSeeds();
    // The status is 0 when all seeds were written and 1 after any failure; 2 is kept for wrong
    // usage.
    return g_failures == 0 ? 0 : 1;
}
