// Corrects image files into new files through the engine host, as a host
// application does, and prints the time of each stage. A benchmark and
// demonstration program, not a user feature.
//
//   process_files [options] FILE...
//     --out DIR       folder for the outputs (default: the current folder)
//     --ext EXT       output type: jpg, tif, png or bmp (default: jpg)
//     --quality Q     JPEG quality 0.1 .. 1 (default: 0.93)
//     --bin DIR       folder of the outside libraries (default: this program's folder)
//     --libraw PATH   LibRaw library to develop RAW files with
//
// Each output is named <name>_corrected.<ext>; an output that would be
// the input itself is refused.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "DefaultParams.h"
#include "IVXMPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    QString out = QDir::currentPath();
    QString ext = QStringLiteral("jpg");
    float quality = 0.93f;
    QString bin;
    QString libraw;
    QStringList files;
};

bool parse(const QStringList& args, Options* o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--out" && hasValue)
            o->out = args[++i];
        else if (a == "--ext" && hasValue)
            o->ext = args[++i];
        else if (a == "--quality" && hasValue)
            o->quality = args[++i].toFloat();
        else if (a == "--bin" && hasValue)
            o->bin = args[++i];
        else if (a == "--libraw" && hasValue)
            o->libraw = args[++i];
        else if (a.startsWith("--"))
            return false;
        else
            o->files << a;
    }
    return !o->files.isEmpty();
}

// Layer 0 with the product's automatic correction; the other layers off.
struct Stack {
    Stack()
    {
        std::memset(params, 0, sizeof(params));
        std::memset(masks, 0, sizeof(masks));
        DefaultParams::initializeDefaultLumvaneParams(&params[0]);
        // A new record switches every group off; the automatic correction needs
        // its tone, colour, detail and eye groups.
        params[0].bGroupTone = params[0].bGroupColor = params[0].bGroupDetails = params[0].bGroupEyes = true;
        for (int i = 1; i < 4; ++i)
            DefaultParams::initializeEmptyParams(&params[i]);
        masks[0].type = 1;
        crop = VXMCropSettings { false, false, 0, 0.5f, 0.5f, 1, 1 };
        stack = VXMParamsStack { 4, params, masks, &crop, nullptr, 0 };
    }
    VXMParams params[4];
    VXMMask masks[4];
    VXMCropSettings crop;
    VXMParamsStack stack;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), &o)) {
        std::fprintf(stderr,
            "usage: %s [--out DIR] [--ext jpg|tif|png|bmp] [--quality Q] [--bin DIR] [--libraw PATH] FILE...\n",
            argv[0]);
        return 2;
    }
    const std::string bin = (o.bin.isEmpty() ? QCoreApplication::applicationDirPath() : o.bin).toStdString();
    void* raw = o.libraw.isEmpty() ? nullptr : VxmPlatformRawInit(o.libraw.toUtf8().constData());
    if (!o.libraw.isEmpty() && !raw)
        std::fprintf(stderr, "LibRaw could not be opened from %s; RAW files use their previews\n",
            qUtf8Printable(o.libraw));
    if (!QDir().mkpath(o.out)) {
        std::fprintf(stderr, "cannot create %s\n", qUtf8Printable(o.out));
        return 1;
    }

    int failures = 0;
    int index = 0;
    for (const QString& file : o.files) {
        const QFileInfo in(file);
        const QString outPath = QDir(o.out).absoluteFilePath(in.completeBaseName() + "_corrected." + o.ext);
        std::printf("%s -> %s\n", qUtf8Printable(in.filePath()), qUtf8Printable(outPath));
        if (QFileInfo(outPath).canonicalFilePath() == in.canonicalFilePath()) {
            std::printf("  refused: the output would replace the input\n");
            ++failures;
            continue;
        }
        const std::string source = in.absoluteFilePath().toStdString();
        const std::string destination = outPath.toStdString();
        const Clock::time_point total = Clock::now();

        Clock::time_point t = Clock::now();
        IVXMPlatform* platform = VxmPlatformCreate("Lumvane", bin.c_str(), "", "", true, false, 0);
        std::printf("  create   %8.1f ms\n", msSince(t));

        // Corrected file to file, as the export server and the batch save do:
        // nothing here shows the picture or reads a load's analysis, so the
        // file is not loaded first and the write decodes and analyses it once.
        Stack s;
        VXMDetector detector;
        std::memset(&detector, 0, sizeof(detector));
        VXMSaveSettings save;
        std::memset(&save, 0, sizeof(save));
        save.JPEGQuality = o.quality;
        save.iDefaultDPI = 300;
        t = Clock::now();
        const int written = platform->ProcessImageFromPath(source.c_str(), destination.c_str(), &s.stack, true,
            &save, &s.crop, true, "Lumvane process_files", nullptr, nullptr, nullptr, index, int(o.files.size()),
            raw, nullptr, nullptr, &detector);
        std::printf("  write    %8.1f ms  (result %d, file to file)\n", msSince(t), written);

        t = Clock::now();
        platform->Release();
        std::printf("  release  %8.1f ms\n", msSince(t));
        std::printf("  total    %8.1f ms\n", msSince(total));
        failures += written != 0;
        ++index;
    }
    VxmPlatformRawTerminate(raw);
    return failures == 0 ? 0 : 1;
}
