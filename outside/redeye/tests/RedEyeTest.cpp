// The red-eye library as the engine host opens it (dlopen, lookup by name):
// red discs on a synthetic face-less image are found, kept relative to the
// reference size, and corrected on an image of another size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <dlfcn.h>
#include <vector>

#include "Pupilo.h"

namespace {

// Owns one dlopen handle and the entry points looked up through it. A failed open or lookup leaves
// the pointers concerned null, so they must be checked before the first call. The destructor
// closes the handle, so keep one owner per handle and use no looked-up pointer after this object
// is gone.
struct Library {
    void* handle = nullptr;
    PFN_ReDetectAutoEx detect = nullptr;
    PFN_ReCorrectAuto correctAuto = nullptr;
    PFN_ReCorrectRegions correct = nullptr;
    PFN_ReListEmpty empty = nullptr;
    PFN_ReDetectAutoExInto detectInto = nullptr;
    Library()
    {
        // PUPILO_BIN_DIR has to be a string literal, since it is joined to the file name at
        // compile time. RTLD_LOCAL keeps the library's symbols out of the global scope, which
        // leaves dlsym as the way to reach them.
        handle = dlopen(PUPILO_BIN_DIR "/libPupilo.so", RTLD_LOCAL | RTLD_LAZY);
        if (!handle)
            return;
        detect = reinterpret_cast<PFN_ReDetectAutoEx>(dlsym(handle, "ReDetectAutoEx"));
        correctAuto = reinterpret_cast<PFN_ReCorrectAuto>(dlsym(handle, "ReCorrectAuto"));
        correct = reinterpret_cast<PFN_ReCorrectRegions>(dlsym(handle, "ReCorrectRegions"));
        empty = reinterpret_cast<PFN_ReListEmpty>(dlsym(handle, "ReListEmpty"));
        detectInto = reinterpret_cast<PFN_ReDetectAutoExInto>(dlsym(handle, "ReDetectAutoExInto"));
    }
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

// A grey 8-bit picture, `scale` times 200 x 150, with two red pupils that
// have a white catchlight, and a large red square that is no pupil.
struct Picture {
    // image.pixels points into px, so px must keep its size and a Picture must not be copied: the
    // copy's image would still point at the source's buffer.
    int width, height, channels;
    std::vector<uint8_t> px;
    _RE_IMAGE image {};
    Picture(int scale, int fmt, int ch) : width(200 * scale), height(150 * scale), channels(ch)
    {
        px.assign(size_t(width) * height * ch, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &px[(size_t(y) * width + x) * ch];
                // Later steps paint over earlier ones: background, then iris or pupil with its
                // catchlight, then the square. Until the swap at the end p[0] is red in every
                // format.
                p[0] = p[1] = p[2] = 140;
                // Alpha differs from pixel to pixel, so a correction that overwrites or shifts it
                // shows up in the comparison.
                if (ch == 4)
                    p[3] = uint8_t(x ^ y);
                // At scale 2 the pupils are centred on (140, 120) and (260, 120) with radius 12,
                // and the first catchlight on (144, 116) with radius 2.4.
                for (const int cx : {70, 130}) {
                    const double d = std::hypot(x - cx * scale, y - 60.0 * scale);
                    if (d < 6.0 * scale) {
                        p[0] = 200, p[1] = 30, p[2] = 35;
                        if (std::hypot(x - (cx + 2.0) * scale, y - 58.0 * scale) < 1.2 * scale)
                            p[0] = p[1] = p[2] = 250;
                    } else if (d < 12.0 * scale) {
                        p[0] = 90, p[1] = 70, p[2] = 50; // iris
                    }
                }
                // The bounds are exclusive: at scale 2 the square covers x 41 to 119 and y 201 to
                // 279.
                if (x > 20 * scale && x < 60 * scale && y > 100 * scale && y < 140 * scale)
                    p[0] = 200, p[1] = 30, p[2] = 35;
                if (fmt == RE_FMT_BGR8 || fmt == RE_FMT_BGRA8)
                    std::swap(p[0], p[2]);
            }
        image.size = sizeof(_RE_IMAGE);
        image.width = width;
        image.height = height;
        image.format = fmt;
        image.stride = width * ch;
        image.pixels = px.data();
    }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * width + x) * channels]; }
};

class RedEye : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        // detectInto is not required here; the test that calls it asserts it itself.
        ASSERT_TRUE(lib.detect && lib.correctAuto && lib.correct && lib.empty);
        RE_LIST_INIT(&list);
    }
    // Runs before the members are destroyed, so the regions are released while the library is
    // still open.
    void TearDown() override { EXPECT_EQ(lib.empty(&list), 0u); }
    Library lib;
    tagRE_LIST list;
};

// The list is circular and its head holds no region: the walk ends on returning to the head, and a
// head that points to itself counts as 0.
int count(const tagRE_LIST& l)
{
    int n = 0;
    for (const tagRE_LIST* p = l.next; p != &l; p = p->next)
        ++n;
    return n;
}

// The searched image is 200 x 150 and the reference 400 x 300, so results are expected at twice
// the drawn size: the pupil at (70, 60) with radius 6 becomes (140, 120) with radius 12.
TEST_F(RedEye, FindsRedDiscsAndKeepsThemRelativeToTheReference)
{
    Picture small(1, RE_FMT_RGB8, 3);
    _RE_EXTRA_INFO extra {};
    extra.size = sizeof extra;
    extra.flags = RE_FLAG_DISCS;
    extra.referenceWidth = 400;
    extra.referenceHeight = 300;
    EXPECT_EQ(lib.detect(&small.image, &extra, nullptr, nullptr, nullptr, 0, &list), 0u);
    ASSERT_EQ(count(list), 2) << "two pupils, not the red square";
    EXPECT_EQ(list.referenceWidth, 400);
    for (const tagRE_LIST* p = list.next; p != &list; p = p->next) {
        EXPECT_NEAR(p->region.centerY, 120.0f, 2.0f);
        EXPECT_TRUE(std::fabs(p->region.centerX - 140.0f) < 3.0f || std::fabs(p->region.centerX - 260.0f) < 3.0f);
        EXPECT_NEAR(p->region.radius, 12.0f, 5.0f);
        EXPECT_GE(p->region.glintX, 0.0f) << "the catchlight was found";
    }

    // The list corrects an image of the reference size: pupils dark, catchlight kept.
    Picture big(2, RE_FMT_BGRA8, 4);
    const std::vector<uint8_t> before = big.px;
    EXPECT_EQ(lib.correct(&big.image, &list, nullptr, nullptr, 0), 0u);
    // The point (134, 124) lies about 7.2 from the pupil's centre, within the radius of 12, and
    // about 12.8 from the catchlight's, so it was plain red before the correction.
    const uint8_t* pupil = big.at(140 - 6, 120 + 4);
    EXPECT_LT(pupil[2], 80) << "BGRA: red is the third sample";
    // Red close to green means the pupil became neutral, not merely darker.
    EXPECT_LT(std::abs(int(pupil[2]) - int(pupil[1])), 30);
    const uint8_t* glint = big.at(144, 116);
    EXPECT_GT(glint[0], 200);
    EXPECT_EQ(big.at(60, 240)[2], 200) << "the red square stays";
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            ASSERT_EQ(big.at(x, y)[3], before[(size_t(y) * big.width + x) * 4 + 3]);
}

// One search into several lists gives each list what a search of its own
// would: the same answer and the same regions in its reference size.
TEST_F(RedEye, OneSearchFillsSeveralListsAsSearchesOfTheirOwn)
{
    ASSERT_TRUE(lib.detectInto);
    const auto regions = [](const tagRE_LIST& l) {
        std::vector<std::vector<float>> out;
        for (const tagRE_LIST* p = l.next; p != &l; p = p->next) {
            const RE_REGION& r = p->region;
            out.push_back({ r.centerX, r.centerY, r.radius, r.strength, r.glintX, r.glintY, r.glintRadius });
        }
        return out;
    };
    Picture small(1, RE_FMT_RGB8, 3);
    Picture view(3, RE_FMT_RGBA8, 4);
    Picture grey(1, RE_FMT_RGB8, 3);
    std::fill(grey.px.begin(), grey.px.end(), uint8_t(140));
    // Width and height pairs, one pair per list: 400 x 300, then 200 x 150.
    const int32_t sizes[4] = { 400, 300, 200, 150 };
    // The first picture has pupils and must answer 0; the second is plain grey and must answer 1.
    for (Picture* searched : { &small, &grey })
        for (const unsigned flags : { unsigned(RE_FLAG_DISCS), unsigned(RE_FLAG_FACES | RE_FLAG_DISCS | RE_FLAG_STRICT) }) {
            _RE_EXTRA_INFO extra {};
            extra.size = sizeof extra;
            extra.flags = flags;
            extra.extraImage = &view.image;
            tagRE_LIST own[2], shared[2];
            unsigned answers[2];
            for (int i = 0; i < 2; ++i) {
                RE_LIST_INIT(&own[i]);
                RE_LIST_INIT(&shared[i]);
                extra.referenceWidth = sizes[2 * i];
                extra.referenceHeight = sizes[2 * i + 1];
                answers[i] = lib.detect(&searched->image, &extra, nullptr, nullptr, nullptr, 0, &own[i]);
            }
            tagRE_LIST* lists[2] = { &shared[0], &shared[1] };
            // The sizes for the shared search come from the array, so the ones in extra are
            // cleared to show that they are not needed.
            extra.referenceWidth = extra.referenceHeight = 0;
            EXPECT_EQ(lib.detectInto(&searched->image, &extra, nullptr, nullptr, nullptr, 0, lists, sizes, 2), answers[1]);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(answers[i], searched == &small ? 0u : 1u);
                EXPECT_EQ(shared[i].referenceWidth, own[i].referenceWidth);
                EXPECT_EQ(shared[i].referenceHeight, own[i].referenceHeight);
                // The floats are compared exactly and in list order; a tolerance would hide a
                // difference between the shared search and the separate ones.
                EXPECT_EQ(regions(shared[i]), regions(own[i])) << "list " << i << ", flags " << flags;
                // These lists are local to the round, and TearDown empties only the fixture's own.
                lib.empty(&own[i]);
                lib.empty(&shared[i]);
            }
        }
    // A null extra block is refused with 2 here, although detect accepts one.
    tagRE_LIST* none[1] = { &list };
    EXPECT_EQ(lib.detectInto(&small.image, nullptr, nullptr, nullptr, nullptr, 0, none, sizes, 1), 2u);
}

TEST_F(RedEye, CorrectsInOneCall)
{
    for (int fmt : {RE_FMT_RGB8, RE_FMT_BGR8}) {
        Picture p(1, fmt, 3);
        EXPECT_EQ(lib.correctAuto(&p.image, nullptr, nullptr, nullptr, 0, 0), 0u);
        // Three pixels below the pupil's centre and about 5.4 from the catchlight's, so the sample
        // is pupil red. Red is sample 0 in RGB and sample 2 in BGR.
        const uint8_t* pupil = p.at(70, 63);
        EXPECT_LT(fmt == RE_FMT_RGB8 ? pupil[0] : pupil[2], 80);
    }
}

TEST_F(RedEye, NothingRedIsNothingFound)
{
    Picture p(1, RE_FMT_RGB8, 3);
    for (size_t i = 0; i < p.px.size(); ++i)
        p.px[i] = 120;
    EXPECT_EQ(lib.detect(&p.image, nullptr, nullptr, nullptr, nullptr, 0, &list), 1u);
    EXPECT_EQ(count(list), 0);
}

// Each case spoils one thing in an otherwise valid call. Detection has to answer above 1, because
// 1 also stands for an ordinary search that found nothing.
TEST_F(RedEye, BadInputIsRefused)
{
    Picture p(1, RE_FMT_RGB8, 3);
    _RE_IMAGE bad = p.image;
    bad.format = 99;
    EXPECT_GT(lib.detect(&bad, nullptr, nullptr, nullptr, nullptr, 0, &list), 1u);
    bad = p.image;
    // A row of 200 pixels with 3 channels needs 600 bytes.
    bad.stride = 10;
    EXPECT_GT(lib.detect(&bad, nullptr, nullptr, nullptr, nullptr, 0, &list), 1u);
    EXPECT_NE(lib.correct(&bad, &list, nullptr, nullptr, 0), 0u);
    bad = p.image;
    bad.size = 12;
    EXPECT_NE(lib.correctAuto(&bad, nullptr, nullptr, nullptr, 0, 0), 0u);
    EXPECT_GT(lib.detect(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &list), 1u);
    EXPECT_GT(lib.detect(&p.image, nullptr, nullptr, nullptr, nullptr, 0, nullptr), 1u);
    EXPECT_NE(lib.empty(nullptr), 0u);
    _RE_ROI outside {1000, 1000, 10, 10};
    EXPECT_GT(lib.detect(&p.image, nullptr, &outside, nullptr, nullptr, 0, &list), 1u);
}

// The picture does hold two pupils, so the answer 1 and the empty list come from the callback's
// non-zero return. The lambda captures nothing, which lets it convert to a plain function pointer.
TEST_F(RedEye, ProgressCanStopDetection)
{
    Picture p(1, RE_FMT_RGB8, 3);
    auto stop = [](void*, unsigned, unsigned) -> unsigned { return 1; };
    EXPECT_EQ(lib.detect(&p.image, nullptr, nullptr, stop, nullptr, 0, &list), 1u);
    EXPECT_EQ(count(list), 0);
}

} // namespace
