// Writes before/after pictures of the automatic correction for a person to
// look at: for every photograph and degradation one PNG with, side by side,
// the original, the degraded input, the core's correction and the levels
// stretch baseline; prints the differences to the original. The made-up
// coloured scenes (sunset, forest, blue sky) follow, each as the scene, the
// correction and the levels stretch.
//   vxm-before-after <photo folder> <output folder> [core file]

#include <cstdio>
#include <string>
#include <vector>

#include "ColouredScenes.h"
#include "CoreLibrary.h"
#include "ImageQuality.h"
#include "PhotoIO.h"
#include "QualityPhotos.h"

using namespace vxmtest;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <photo folder> <output folder> [core file]\n", argv[0]);
        return 2;
    }
    const std::string photos = argv[1], out = argv[2];
    const std::string file = argc > 3 ? argv[3] : "libVexmoorPro_x64.so";
    CoreLibrary lib;
    std::string error;
    if (!lib.open(binDir(), file, &error) || lib.found() != 24) {
        std::fprintf(stderr, "cannot use %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }
    std::vector<DegradationInfo> kinds = allDegradations();
    kinds.insert(kinds.begin(), {Degradation::None, "original"});
    for (const std::string& name : qualityPhotoNames()) {
        Rgb8 original;
        if (!loadPhoto(photos + "/" + name, &original, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (const DegradationInfo& k : kinds) {
            const Rgb8 degraded = degrade(original, k.kind);
            int exposure = 0;
            const Rgb8 fixed = correct(lib, degraded, automaticSettings(k.kind == Degradation::Noise), &exposure);
            if (fixed.empty()) {
                std::fprintf(stderr, "correction failed: %s %s\n", name.c_str(), k.name);
                return 1;
            }
            const Rgb8 levels = levelsStretch(degraded);
            std::printf("%-22s %-14s dE in %6.2f  core %6.2f  levels %6.2f | PSNR in %6.2f core %6.2f levels %6.2f | exposure %d\n",
                name.c_str(), k.name, meanDeltaE2000(original, degraded), meanDeltaE2000(original, fixed),
                meanDeltaE2000(original, levels), psnr(original, degraded), psnr(original, fixed), psnr(original, levels),
                exposure);
            std::string tag = k.name;
            for (char& c : tag)
                if (c == ' ')
                    c = '-';
            const std::string stem = name.substr(0, name.find('.'));
            savePng(out + "/" + stem + "_" + tag + ".png", sideBySide({&original, &degraded, &fixed, &levels}));
        }
    }
    for (const ColouredScene& scene : colouredScenes()) {
        const Rgb8 original = scene.make(480, 320);
        const Rgb8 fixed = correct(lib, original, automaticSettings(false));
        if (fixed.empty()) {
            std::fprintf(stderr, "correction failed: %s\n", scene.name);
            return 1;
        }
        const Rgb8 levels = levelsStretch(original);
        std::printf("%-22s %-14s dE core %6.2f  levels %6.2f\n", scene.name, "scene", meanDeltaE2000(original, fixed),
            meanDeltaE2000(original, levels));
        std::string tag = scene.name;
        for (char& c : tag)
            if (c == ' ')
                c = '-';
        savePng(out + "/scene_" + tag + ".png", sideBySide({&original, &fixed, &levels}));
    }
    return 0;
}
