// The face kit on real photographs: skimage's astronaut against points
// read off the photograph, turned, mirrored and scaled, and photographs
// without a face.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LibFaceRecords.h"
#include "PhotoIO.h"
#include "TestPhotos.h"

extern "C" const LfKit* LibFaceGetKit();

namespace {

// The engine's allocator, as the kit sees it.
struct MallocAllocator {
    // The kit gets the address of this member as its allocator, so the object has to outlive the
    // detector made with it.
    LfAllocatorView view{ &kOps };
    // Blocks handed out and not yet freed. The count is shared by all instances, because the
    // callbacks are static and ignore the allocator they are given.
    static int& live()
    {
        static int n = 0;
        return n;
    }
    static void release(SfbAllocator*) { }
    static void* alloc(SfbAllocator*, uint32_t size)
    {
        ++live();
        return std::malloc(size);
    }
    static void free(SfbAllocator*, void* block)
    {
        // Freeing null is allowed and must not lower the count, or it would hide a leak.
        if (block) {
            --live();
            std::free(block);
        }
    }
    // Filled by position, so the order has to follow the fields of LfAllocatorOps.
    static constexpr LfAllocatorOps kOps = { release, alloc, free };
    SfbAllocator* get() { return reinterpret_cast<SfbAllocator*>(&view); }
};

struct Grey {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Rows follow each other without padding. There is no range check: callers clamp or test x and
    // y first.
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

struct Point {
    double x, y;
};

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Grey toGrey(const vxmtest::Rgb8& rgb)
{
    Grey g{ rgb.width, rgb.height, std::vector<uint8_t>(size_t(rgb.width) * rgb.height) };
    // The weights add up to 256, so the shift by 8 brings the sum back to a byte and 128 rounds
    // it. White gives (255 * 256 + 128) >> 8 = 255, with no overflow.
    for (size_t i = 0; i < g.pixels.size(); ++i)
        g.pixels[i] = uint8_t((77 * rgb.pixels[3 * i] + 150 * rgb.pixels[3 * i + 1] + 29 * rgb.pixels[3 * i + 2] + 128) >> 8);
    return g;
}

// Nearest-neighbour copy scaled to the long side.
Grey scaled(const Grey& s, int longSide)
{
    const double f = double(longSide) / std::max(s.width, s.height);
    Grey g{ int(s.width * f), int(s.height * f), {} };
    g.pixels.resize(size_t(g.width) * g.height);
    // Dividing by f leads back to the source pixel: at f = 4, columns 8 .. 11 all copy column 2.
    // The clamp keeps a rounding error in x / f from stepping over the last row or column.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.pixels[size_t(y) * g.width + x] = s.at(std::min(s.width - 1, int(x / f)), std::min(s.height - 1, int(y / f)));
    return g;
}

struct Face {
    Point box[2]; // top-left, bottom-right
    Point eye1, eye2, mouth;
    int roll;
};

// Runs a fresh detector over the picture and copies its records into Face values, so the result
// does not depend on the detector after its release. Failures are recorded with EXPECT and the
// faces are returned regardless; the tests judge them.
std::vector<Face> detect(const Grey& g)
{
    const LfKit* kit = LibFaceGetKit();
    MallocAllocator allocator;
    // Covers upright, tilted and upside-down heads, as the turned views need. The end marker
    // closes the list, as no length is passed with it.
    static const int16_t angles[] = { 0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, kLfAngleListEnd };
    LfDetectorParams params;
    std::memset(&params, 0, sizeof(params));
    params.size = sizeof(params);
    params.rollAngles = angles;
    LfDetector* d = nullptr;
    EXPECT_EQ(kit->DetectorCreate(allocator.get(), &params, &d), 0);
    LfDetectRequest r;
    std::memset(&r, 0, sizeof(r));
    r.size = sizeof(r);
    r.width = g.width;
    r.height = g.height;
    r.stride = g.width;
    r.format = LF_FORMAT_GREY8;
    r.pixels = g.pixels.data();
    // The same buffer is described twice, by pixels with stride and by the first plane; both have
    // to agree.
    r.planes[0].stride = g.width;
    r.planes[0].plane = g.pixels.data();
    EXPECT_EQ(kit->Detect(d, &r, nullptr, nullptr), 0);
    std::vector<Face> out;
    // Null asks for the first face and comes back after the last.
    for (const LfFace* f = kit->NextFace(d, nullptr); f; f = kit->NextFace(d, f)) {
        Face o;
        o.box[0] = { double(f->x), double(f->y) };
        o.box[1] = { double(f->x + f->width), double(f->y + f->height) };
        // Eyes and mouth arrive as x, y, width, height and are reduced to their centres. Dividing
        // by 2.0 keeps the half pixel: x 30 and width 9 give 34.5.
        o.eye1 = { f->eye1[0] + f->eye1[2] / 2.0, f->eye1[1] + f->eye1[3] / 2.0 };
        o.eye2 = { f->eye2[0] + f->eye2[2] / 2.0, f->eye2[1] + f->eye2[3] / 2.0 };
        o.mouth = { f->mouth[0] + f->mouth[2] / 2.0, f->mouth[1] + f->mouth[3] / 2.0 };
        o.roll = f->roll;
        out.push_back(o);
    }
    kit->DetectorRelease(d);
    // Checked after the release, when every block should be back. As the count spans the whole
    // process, a leak in one call also fails the later ones.
    EXPECT_EQ(MallocAllocator::live(), 0);
    return out;
}

// Reads lines of a name and two coordinates, skipping blank lines and those starting with #. A
// missing file gives an empty map, which the caller catches by the number of points; a repeated
// name keeps its last position.
std::map<std::string, Point> reference()
{
    std::ifstream in(std::string(LIBFACE_TEST_DATA) + "/astronaut_reference.txt");
    std::map<std::string, Point> points;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string name;
        Point p;
        s >> name >> p.x >> p.y;
        points[name] = p;
    }
    return points;
}

class RealFaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        folder = vxmtest::testPhotoFolder(&why);
        VXM_NEED_TEST_PHOTOS(folder, why);
    }
    // Needs folder, so it can be used only once SetUp has run.
    Grey photo(const std::string& name)
    {
        vxmtest::Rgb8 rgb;
        EXPECT_TRUE(vxmtest::loadPhoto(folder + "/" + name, &rgb)) << name;
        return toGrey(rgb);
    }
    std::string folder;
};

// A map from the astronaut's pixels into the tested image's.
struct View {
    const char* name;
    Grey image;
    // Must describe the same movement as the pixels of image, or correct detections would be
    // measured against wrong places.
    std::function<Point(Point)> map;
    bool mirrored = false;
};

TEST_F(RealFaces, AstronautInEveryView)
{
    const Grey astronaut = photo("astronaut.png");
    const std::map<std::string, Point> ref = reference();
    ASSERT_EQ(ref.size(), 4u);
    const int W = astronaut.width;
    const int H = astronaut.height;

    std::vector<View> views;
    views.push_back({ "as it is", astronaut, [](Point p) { return p; } });
    {
        Grey m = astronaut;
        // Column x takes column W - 1 - x, which is its own inverse, so the map below has the same
        // form.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                m.pixels[size_t(y) * W + x] = astronaut.at(W - 1 - x, y);
        views.push_back({ "mirrored", m, [W](Point p) { return Point{ W - 1 - p.x, p.y }; }, true });
    }
    {
        // Turned a quarter clockwise: (x, y) -> (H - 1 - y, x).
        Grey t{ H, W, std::vector<uint8_t>(astronaut.pixels.size()) };
        // The turned picture is H wide and W high, hence rows of length H in the index.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                t.pixels[size_t(x) * H + (H - 1 - y)] = astronaut.at(x, y);
        views.push_back({ "turned 90", t, [H](Point p) { return Point{ H - 1 - p.y, p.x }; } });
        // And a quarter anticlockwise: (x, y) -> (y, W - 1 - x).
        Grey a{ H, W, std::vector<uint8_t>(astronaut.pixels.size()) };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                a.pixels[size_t(W - 1 - x) * H + y] = astronaut.at(x, y);
        views.push_back({ "turned -90", a, [W](Point p) { return Point{ p.y, W - 1 - p.x }; } });
    }
    {
        Grey t = astronaut;
        // Reversing the whole buffer turns the picture by 180 degrees, because rows carry no
        // padding: pixel (0, 0) becomes (W - 1, H - 1).
        for (size_t i = 0; i < t.pixels.size(); ++i)
            t.pixels[i] = astronaut.pixels[t.pixels.size() - 1 - i];
        views.push_back({ "turned 180", t, [W, H](Point p) { return Point{ W - 1 - p.x, H - 1 - p.y }; } });
    }
    for (double degrees : { 30.0, -30.0 }) {
        // Turned about the photograph's centre on a larger grey canvas.
        const int side = 740;
        const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
        const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, k = (side - 1) / 2.0;
        // The diagonal of a 512-pixel square is about 724, so its turned corners still fit on the
        // canvas.
        Grey t{ side, side, std::vector<uint8_t>(size_t(side) * side, 128) };
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = x - k, dy = y - k;
                // Goes backwards from canvas to photograph, so that every canvas pixel gets one
                // source and no holes appear; pixels without a source stay at 128.
                const int sx = int(std::lround(cx + c * dx + s * dy));
                const int sy = int(std::lround(cy - s * dx + c * dy));
                if (sx >= 0 && sy >= 0 && sx < W && sy < H)
                    t.pixels[size_t(y) * side + x] = astronaut.at(sx, sy);
            }
        // The forward turn, the inverse of the sampling above. At 30 degrees a point 100 to the
        // right of the centre lands 86.6 to the right and 50 below. Captured by value, as the
        // constants end with this pass of the loop.
        views.push_back({ degrees > 0 ? "turned 30" : "turned -30", t, [=](Point p) {
                             const double dx = p.x - cx, dy = p.y - cy;
                             return Point{ k + c * dx - s * dy, k + s * dx + c * dy };
                         } });
    }
    // Holds for a long side of 512. Enlarged four times, source column 100 fills 400 .. 403, whose
    // centre is 401.5.
    views.push_back({ "at 2048", scaled(astronaut, 2048), [](Point p) { return Point{ p.x * 4 + 1.5, p.y * 4 + 1.5 }; } });
    // At half size, column x copies source column 2 * x, so 100 is found at 50.
    views.push_back({ "at 256", scaled(astronaut, 256), [](Point p) { return Point{ p.x / 2, p.y / 2 }; } });

    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        const std::vector<Face> faces = detect(v.image);
        // Stops here on a wrong count, as faces[0] is read next; the message lists the boxes
        // found.
        ASSERT_EQ(faces.size(), 1u) << [&] {
            std::ostringstream o;
            for (const Face& f : faces)
                o << "(" << f.box[0].x << ", " << f.box[0].y << ", " << f.box[1].x << ", " << f.box[1].y << ") ";
            return o.str();
        }();
        const Face& f = faces[0];
        // The mirror swaps which eye is nearer the left edge.
        const Point e1 = v.map(ref.at(v.mirrored ? "eye2" : "eye1"));
        const Point e2 = v.map(ref.at(v.mirrored ? "eye1" : "eye2"));
        const Point m1 = v.map(ref.at("mouth1"));
        const Point m2 = v.map(ref.at("mouth2"));
        const Point mouth = { (m1.x + m2.x) / 2, (m1.y + m2.y) / 2 };
        // The eye distance is the unit of the tolerances, so they scale with the view: at 40
        // pixels an eye may be 6 off and the mouth 10.
        const double d = distance(e1, e2);
        EXPECT_LT(distance(f.eye1, e1), 0.15 * d);
        EXPECT_LT(distance(f.eye2, e2), 0.15 * d);
        EXPECT_LT(distance(f.mouth, mouth), 0.25 * d);
        // The expected roll comes from the mapped eyes. With y pointing down, a quarter turn
        // clockwise puts the second eye below the first and gives 90.
        const double roll = std::atan2(e2.y - e1.y, e2.x - e1.x) * 180 / M_PI;
        // Compares around the circle: 179 against -179 differs by 358, which becomes 2.
        double diff = std::fmod(std::fabs(f.roll - roll), 360.0);
        diff = std::min(diff, 360 - diff);
        EXPECT_LT(diff, 5.0) << f.roll << " against " << roll;
        for (Point p : { e1, e2, mouth }) {
            EXPECT_GE(p.x, f.box[0].x);
            EXPECT_LE(p.x, f.box[1].x);
            EXPECT_GE(p.y, f.box[0].y);
            EXPECT_LE(p.y, f.box[1].y);
        }
        // With eyes 40 apart the box has to be 60 to 120 wide, which rules out boxes that merely
        // contain the points.
        const double side = f.box[1].x - f.box[0].x;
        EXPECT_GE(side, 1.5 * d);
        EXPECT_LE(side, 3.0 * d);
    }
}

TEST_F(RealFaces, NoFaceInPhotographsWithoutOne)
{
    for (const char* name : { "coffee.png", "rocket.jpg", "brick.png", "grass.png", "hubble_deep_field.jpg", "chelsea.png" }) {
        const Grey g = scaled(photo(name), 320);
        EXPECT_TRUE(detect(g).empty()) << name;
    }
}

TEST_F(RealFaces, ThreeHeadsLargestFirst)
{
    const Grey astronaut = photo("astronaut.png");
    // The head (about 150 .. 300 by 40 .. 200) at three sizes side by side.
    const Grey head = [&] {
        Grey h{ 160, 170, std::vector<uint8_t>(160 * 170) };
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 160; ++x)
                h.pixels[size_t(y) * 160 + x] = astronaut.at(145 + x, 30 + y);
        return h;
    }();
    // The copies are 160, 320 and 225 wide and start at 10, 190 and 530, so the last ends at 755;
    // the tallest ends at row 360. Other sizes must still fit, as the copy below does not check.
    Grey canvas{ 960, 400, std::vector<uint8_t>(960 * 400, 128) };
    int left = 10;
    // The largest stands in the middle, so neither left-to-right nor right-to-left order would
    // pass for largest first.
    for (int size : { 170, 340, 240 }) {
        const Grey s = scaled(head, size);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                canvas.pixels[size_t(y + 20) * 960 + left + x] = s.at(x, y);
        left += s.width + 20;
    }
    const std::vector<Face> faces = detect(canvas);
    ASSERT_EQ(faces.size(), 3u);
    const auto side = [](const Face& f) { return f.box[1].x - f.box[0].x; };
    EXPECT_GT(side(faces[0]), side(faces[1]));
    EXPECT_GT(side(faces[1]), side(faces[2]));
}

} // namespace
