// The raw landmark model made at build time against dlib's own model: the
// same points on every face of real photographs, and files that are not a
// whole raw model of the installed one are refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include "PhotoIO.h"
#include "RawShapeModel.h"
#include "TestPhotos.h"

namespace {

// Compares libface::RawShapeModel with dlib's shape_predictor, using a fixture that needs both
// model files present and not empty. One test fits the same boxes with both models and requires
// equal points. The other writes altered copies of the raw file to a temporary path and checks
// which of them open. The byte size of the installed dlib file ties the two together, as it is
// what open is given to match a raw copy to its source.
const std::string kDlibModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// A failed stat gives 0, so a missing file and an empty one look the same to the fixture.
uint64_t sizeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

class RawModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        VXM_NEED_TEST_DATA(sizeOf(kDlibModel) != 0 && sizeOf(LIBFACE_RAW_MODEL) != 0,
            "no dlib landmark model (libdlib-data) or no raw copy of it");
    }
};

TEST_F(RawModel, FitsEveryFaceOfThePhotographsAsDlibDoes)
{
    std::string why;
    const std::string folder = vxmtest::facePhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    const auto raw = libface::RawShapeModel::open(LIBFACE_RAW_MODEL, sizeOf(kDlibModel));
    ASSERT_TRUE(raw);
    dlib::shape_predictor dlibs;
    dlib::deserialize(kDlibModel) >> dlibs;
    ASSERT_EQ(raw->num_parts(), dlibs.num_parts());
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    int faces = 0;
    for (const char* name : { "astronaut.png", "grace_hopper.jpg", "messi5.jpg", "2008_002470.jpg", "2008_004176.jpg",
             "2009_004587.jpg", "bald_guys.jpg" }) {
        vxmtest::Rgb8 rgb;
        ASSERT_TRUE(vxmtest::loadPhoto(folder + "/" + name, &rgb)) << name;
        // array2d takes rows before columns, so the height comes first.
        dlib::array2d<unsigned char> grey(rgb.height, rgb.width);
        for (int y = 0; y < rgb.height; ++y)
            for (int x = 0; x < rgb.width; ++x) {
                const uint8_t* p = &rgb.pixels[(size_t(y) * rgb.width + x) * 3];
                // The weights add up to 256, so the shift by 8 brings the sum back to 0..255, and
                // 128 rounds it. White gives (65280 + 128) >> 8 = 255.
                grey[y][x] = uint8_t((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
            }
        std::vector<dlib::rectangle> boxes = detector(grey);
        // Boxes off the face too: shifted, enlarged and over the border.
        const size_t found = boxes.size();
        for (size_t i = 0; i < found; ++i) {
            // A copy, not a reference, because push_back may move the vector's storage. The count
            // in found is taken before the loop so that added boxes are not shifted and enlarged
            // again.
            const dlib::rectangle b = boxes[i];
            boxes.push_back(dlib::translate_rect(b, long(b.width() / 5), -long(b.height() / 7)));
            boxes.push_back(dlib::grow_rect(b, long(b.width() / 3)));
        }
        // This box starts outside the picture and is tried even on a photograph where the detector
        // finds nothing.
        boxes.push_back(dlib::rectangle(-30, -30, 120, 120));
        for (const dlib::rectangle& b : boxes) {
            const dlib::full_object_detection a = dlibs(grey, b), r = (*raw)(grey, b);
            ASSERT_EQ(a.num_parts(), r.num_parts());
            for (unsigned long i = 0; i < a.num_parts(); ++i)
                ASSERT_EQ(a.part(i), r.part(i)) << name << " box " << b << " point " << i;
        }
        faces += int(found);
    }
    // Counts detector boxes only. Without this check the test would pass with hardly a face
    // compared.
    EXPECT_GT(faces, 20);
}

TEST_F(RawModel, RefusesFilesThatAreNotAWholeCopyOfTheInstalledModel)
{
    std::ifstream in(LIBFACE_RAW_MODEL, std::ios::binary);
    const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the copy could not be read. The cases below subtract 4 from the size and
    // change byte 8, which a tiny file could not bear.
    ASSERT_GT(whole.size(), 1000u);
    const std::string path = ::testing::TempDir() + "/raw-model-case.raw";
    struct Case {
        const char* name;
        size_t keep; // bytes of the copy kept
        size_t flip; // a byte changed, or npos
        uint64_t source; // size of the model it must come from
        bool opens;
    };
    const size_t npos = std::string::npos;
    const uint64_t installed = sizeOf(kDlibModel);
    const Case cases[] = {
        { "whole copy", whole.size(), npos, installed, true },
        { "any source", whole.size(), npos, 0, true },
        { "another model's copy", whole.size(), npos, installed + 1, false },
        { "cut short", whole.size() - 4, npos, installed, false },
        { "header only", sizeof(libface::RawShapeHeader), npos, installed, false },
        { "empty", 0, npos, installed, false },
        { "wrong magic", whole.size(), 0, installed, false },
        { "point count changed", whole.size(), 8, installed, false },
    };
    for (const Case& c : cases) {
        // Each case starts from the intact bytes, so changes do not add up from one case to the
        // next.
        std::vector<char> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
        if (c.flip != npos)
            bytes[c.flip] ^= 0x40;
        {
            // The inner block closes the stream, so the bytes are on file before open reads them.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        EXPECT_EQ(bool(libface::RawShapeModel::open(path, c.source)), c.opens) << c.name;
    }
    // With the file gone, the same path serves as the missing-file case.
    std::remove(path.c_str());
    EXPECT_FALSE(libface::RawShapeModel::open(path, 0)) << "missing file";
}

} // namespace
