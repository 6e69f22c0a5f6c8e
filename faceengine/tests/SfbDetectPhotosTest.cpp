// Face detection through the engine and the real face kit on photographs
// with known faces: dlib's boxes for its example photographs (testing.xml,
// training.xml) and tests/data/face-photos.txt for the others. Faces of
// 20 pixels and more in the engine's 320-pixel copy must nearly all be
// found, and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FacePhotos.h"
#include "SfbEngine.h"
#include "SfbFaceKit.h"
#include "TestPhotos.h"

// Declared by hand with C linkage, so the name must equal the exported symbol exactly; the linker
// checks neither the return type nor the parameters.
extern "C" const LfKit* LibFaceGetKit();

namespace {

struct Box {
    double x, y, width, height;
};

using Truth = std::map<std::string, std::vector<Box>>;

// Reads line by line: an image line sets the current name, and later box lines are added under it
// until the next image. An image without a box line gets no entry and is therefore not examined,
// and a path that cannot be opened adds nothing.
void readXml(const std::string& path, Truth* truth)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::regex image("<image file='([^']+)'");
    // The attributes come as top, left, width, height while Box begins with x, so groups 1 and 2
    // change places when the box is built.
    const std::regex box("<box top='(\\d+)' left='(\\d+)' width='(\\d+)' height='(\\d+)'");
    std::string current;
    std::istringstream lines(s);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, image))
            current = m[1];
        else if (std::regex_search(line, m, box) && !current.empty())
            (*truth)[current].push_back(
                { std::stod(m[2]), std::stod(m[1]), std::stod(m[3]), std::stod(m[4]) });
    }
}

Truth knownFaces(const std::string& folder)
{
    Truth truth;
    readXml(folder + "/testing.xml", &truth);
    readXml(folder + "/training.xml", &truth);
    std::ifstream in(std::string(SFB_TEST_DATA_DIR) + "/face-photos.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string name;
        Box b;
        s >> name >> b.x >> b.y >> b.width >> b.height;
        truth[name].push_back(b);
    }
    // operator[] creates the entry with an empty list, so the photograph is loaded and any
    // detection in it counts as false.
    truth["dogs.jpg"]; // no face
    return truth;
}

struct Tally {
    int present = 0, found = 0, falsePositives = 0;
    std::string misses, falses;
};

// A detected face matches a known one when its centre lies in the known
// box and the sides agree within a factor of two.
void score(const std::string& name, const std::vector<Box>& known, const SFB_FACE* faces, int count, double scale,
    Tally* t)
{
    // A known box can be claimed once, so a second detection of the same face counts as a false
    // positive.
    std::vector<bool> used(known.size(), false);
    for (int i = 0; i < count; ++i) {
        const SFB_FACE& f = faces[i];
        const double cx = f.x + f.width / 2.0, cy = f.y + f.height / 2.0;
        bool matched = false;
        for (size_t k = 0; k < known.size() && !matched; ++k) {
            const Box& b = known[k];
            const double ratio = f.width / b.width;
            // Both ratio limits are exclusive: a known box 40 wide at x 100 accepts widths above
            // 20 and below 80, with a centre from 100 to 140.
            if (!used[k] && cx >= b.x && cx <= b.x + b.width && cy >= b.y && cy <= b.y + b.height && ratio > 0.5
                && ratio < 2.0)
                used[k] = matched = true;
        }
        if (!matched) {
            ++t->falsePositives;
            t->falses += " " + name + " (" + std::to_string(f.x) + ", " + std::to_string(f.y) + ")";
        }
    }
    for (size_t k = 0; k < known.size(); ++k) {
        // A face too small to demand is skipped only here, after matching, so finding it is no
        // false positive. At scale 0.25 a box 80 wide is 20 px and counts; one 79 wide is 19.75 px
        // and does not.
        if (known[k].width * scale < 20.0)
            continue;
        ++t->present;
        if (used[k])
            ++t->found;
        else
            t->misses += " " + name + " (" + std::to_string(int(known[k].x)) + ", " + std::to_string(int(known[k].y))
                + ", " + std::to_string(int(known[k].width * scale)) + " px)";
    }
}

TEST(DetectionOnPhotographs, FindsNearlyAllFacesOfTwentyPixelsAndNothingElse)
{
    std::string why;
    const std::string folder = vxmtest::facePhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    SfbSetFaceKit(LibFaceGetKit());
    SfbEngine* engine = nullptr;
    ASSERT_EQ(SfbEngineCreate(&engine), SFB_OK);
    Tally tally;
    bool messiFound = false;
    for (const auto& [name, known] : knownFaces(folder)) {
        vxmtest::Rgb8 rgb;
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/" + name, &rgb)) << name;
        sfbtest::OwnedImage image = sfbtest::toEngine(rgb, GT_YUV420_P3);
        SFB_FACE* faces = nullptr;
        int count = 0;
        ASSERT_EQ(engine->ops->DetectFaces(engine, &image.image, &faces, &count), SFB_OK) << name;
        // Relates the photograph's coordinates to the copy by the longer side: 1280 x 960 gives
        // 0.25.
        const double scale = 320.0 / std::max(image.image.width, image.image.height);
        score(name, known, faces, count, scale, &tally);
        // Checked by itself because the nine-in-ten limit below would let this one face be missed.
        if (name == "messi5.jpg")
            messiFound = count >= 1;
        if (faces)
            engine->ops->FreeFaces(engine, faces, count);
    }
    engine->ops->Release(engine);
    // Nine in ten without a division: of 30 faces, 27 pass (270 against 270) and 26 fail.
    EXPECT_GE(tally.found * 10, tally.present * 9)
        << tally.found << " of " << tally.present << " faces found; missed:" << tally.misses;
    EXPECT_EQ(tally.falsePositives, 0) << "not faces:" << tally.falses;
    EXPECT_TRUE(messiFound) << "the face of messi5.jpg";
    std::printf("faces found: %d of %d (20 px and more at 320 px), %d false\n", tally.found, tally.present,
        tally.falsePositives);
}

} // namespace
