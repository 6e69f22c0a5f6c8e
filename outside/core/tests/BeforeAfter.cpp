// Writes before/after pictures of the automatic correction for a person to
// look at: for every photograph and degradation one PNG with, side by side,
// the original, the degraded input, the core's correction and the levels
// stretch baseline; prints the differences to the original. The made-up
// coloured scenes (sunset, forest, blue sky) follow, each as the scene, the
// correction and the levels stretch. With a folder of the wider set
// (scripts/fetch-wider-photos.sh) the tune and check sets of
// data/photographs.txt follow with every degradation of the wider check,
// and the means of each kind.
//   vxm-before-after <photo folder> <output folder> [core file] [wider photo folder]

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ColouredScenes.h"
#include "CoreLibrary.h"
#include "ImageQuality.h"
#include "PhotoIO.h"
#include "QualityPhotos.h"

using namespace vxmtest;

namespace {

struct Sums {
    double in = 0, core = 0, levels = 0, psnrIn = 0, psnrCore = 0, worst = -1e9;
    std::string worstName;
    int count = 0;
};

// Corrects every photograph after every degradation; false when one fails.
bool run(const CoreLibrary& lib, const std::string& folder, const std::vector<std::string>& names,
    const std::vector<DegradationInfo>& kinds, int maxSide, const std::string& out, std::map<std::string, Sums>* sums)
{
    std::string error;
    for (const std::string& name : names) {
        Rgb8 original;
        if (!loadPhoto(folder + "/" + name, &original, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        if (maxSide > 0)
            original = reduced(original, maxSide);
        for (const DegradationInfo& k : kinds) {
            const Rgb8 degraded = degrade(original, k.kind);
            int exposure = 0;
            const Rgb8 fixed = correct(lib, degraded, automaticSettings(k.kind == Degradation::Noise), &exposure);
            if (fixed.empty()) {
                std::fprintf(stderr, "correction failed: %s %s\n", name.c_str(), k.name);
                return false;
            }
            const Rgb8 levels = levelsStretch(degraded);
            const double dIn = meanDeltaE2000(original, degraded), dCore = meanDeltaE2000(original, fixed);
            const double dLevels = meanDeltaE2000(original, levels);
            std::printf("%-22s %-20s dE in %6.2f  core %6.2f  levels %6.2f | PSNR in %6.2f core %6.2f levels %6.2f | exposure %d\n",
                name.c_str(), k.name, dIn, dCore, dLevels, psnr(original, degraded), psnr(original, fixed),
                psnr(original, levels), exposure);
            Sums& s = (*sums)[k.name];
            s.in += dIn;
            s.core += dCore;
            s.levels += dLevels;
            s.psnrIn += psnr(original, degraded);
            s.psnrCore += psnr(original, fixed);
            if (dCore - dIn > s.worst) {
                s.worst = dCore - dIn;
                s.worstName = name;
            }
            ++s.count;
            std::string tag = k.name;
            for (char& c : tag)
                if (c == ' ')
                    c = '-';
            const std::string stem = name.substr(0, name.find('.'));
            savePng(out + "/" + stem + "_" + tag + ".png", sideBySide({&original, &degraded, &fixed, &levels}));
        }
    }
    return true;
}

void printMeans(const char* title, const std::vector<DegradationInfo>& kinds, const std::map<std::string, Sums>& sums)
{
    std::printf("%s\n", title);
    for (const DegradationInfo& k : kinds) {
        const auto it = sums.find(k.name);
        if (it == sums.end() || !it->second.count)
            continue;
        const Sums& s = it->second;
        const double n = s.count;
        std::printf("  %-20s dE in %6.2f  core %6.2f  levels %6.2f | PSNR in %6.2f core %6.2f | worst %s %+.2f\n",
            k.name, s.in / n, s.core / n, s.levels / n, s.psnrIn / n, s.psnrCore / n, s.worstName.c_str(), s.worst);
    }
}

} // namespace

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
    std::vector<DegradationInfo> kinds = widerDegradations();
    kinds.insert(kinds.begin(), {Degradation::None, "original"});
    std::map<std::string, Sums> skimage;
    if (!run(lib, photos, qualityPhotoNames(), kinds, 0, out, &skimage))
        return 1;
    printMeans("skimage photographs", kinds, skimage);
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
    if (argc > 4) {
        std::vector<DegradationInfo> wider = widerDegradations();
        wider.insert(wider.begin(), {Degradation::None, "original"});
        std::map<std::string, Sums> tuned, unseen;
        const std::vector<std::string> tune = listedPhotoNames("tune", &error), check = listedPhotoNames("check", &error);
        if (tune.empty() || check.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!run(lib, argv[4], tune, wider, kWiderPhotoSide, out, &tuned)
            || !run(lib, argv[4], check, wider, kWiderPhotoSide, out, &unseen))
            return 1;
        printMeans("wider set, tune", wider, tuned);
        printMeans("wider set, check", wider, unseen);
    }
    return 0;
}
