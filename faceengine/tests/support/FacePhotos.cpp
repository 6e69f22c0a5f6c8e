/*
 * Converts RGB photographs to engine images in seven YUV layouts and back, and applies one and the
 * same enlargement or turn to a photograph and to the face measured on it. The two must be given
 * the same factor or angle, or the boxes and points no longer lie on the features. Both turns go
 * through one point mapping, which keeps pixels and coordinates in step. The measured face comes
 * from a text file, and a landmark at (0, 0) counts as not measured throughout.
 */
#include "FacePhotos.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sfbtest {

namespace {

uint8_t clampByte(int v) { return uint8_t(std::min(255, std::max(0, v))); }

// Adding 128 * 256 before the chroma division keeps the sum positive, so the division rounds down
// for either sign, and also centres the result on 128. Blue (0, 0, 255) gives u = 61456 / 256 =
// 240, yellow (255, 255, 0) gives 4336 / 256 = 16.
void yuv(const uint8_t* p, int& y, int& u, int& v)
{
    const int r = p[0], g = p[1], b = p[2];
    y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
    u = (-38 * r - 74 * g + 112 * b + 128 + 128 * 256) / 256;
    v = (112 * r - 94 * g - 18 * b + 128 + 128 * 256) / 256;
}

} // namespace

OwnedImage toEngine(const vxmtest::Rgb8& rgb, uint32_t format)
{
    OwnedImage out;
    const int w = rgb.width & ~1, h = rgb.height & ~1;
    std::vector<int> Y(size_t(w) * h), U(Y.size()), V(Y.size());
    // Source rows are still rgb.width pixels apart after the cut to even; only the working planes
    // use w. Stepping the source by w would shear a photograph of odd width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            yuv(&rgb.pixels[(size_t(y) * rgb.width + x) * 3], Y[size_t(y) * w + x], U[size_t(y) * w + x],
                V[size_t(y) * w + x]);
    // Mean of a bw x bh block, rounded to nearest: 100, 101, 101, 101 gives (403 + 2) / 4 = 101. A
    // 1 x 1 block returns its sample unchanged, so 4:4:4 can share this path.
    const auto mean = [&](const std::vector<int>& c, int x, int y, int bw, int bh) {
        int s = 0;
        for (int j = 0; j < bh; ++j)
            for (int i = 0; i < bw; ++i)
                s += c[size_t(y + j) * w + x + i];
        return clampByte((s + bw * bh / 2) / (bw * bh));
    };
    GT_IMAGE& im = out.image;
    im.format = format;
    im.width = uint32_t(w);
    im.height = uint32_t(h);
    // The image borrows its plane pointer from the vector, so a plane must not be resized after
    // this. Moving an OwnedImage keeps the pointers valid, but the image in a copy still points at
    // the planes of the original.
    const auto plane = [&](int i, size_t rowBytes, size_t rows) {
        out.planes[i].assign(rowBytes * rows, 0);
        im.planes[i] = { int32_t(rowBytes), out.planes[i].data() };
    };
    switch (format) {
    case 0x30200001u: // three-plane 4:2:0
    case 0x20200001u: // three-plane 4:2:2
    case 0x10200001u: { // three-plane 4:4:4
        const int sx = format == 0x10200001u ? 1 : 2, sy = format == 0x30200001u ? 2 : 1;
        plane(0, size_t(w), size_t(h));
        plane(1, size_t(w / sx), size_t(h / sy));
        plane(2, size_t(w / sx), size_t(h / sy));
        for (int y = 0; y < h / sy; ++y)
            for (int x = 0; x < w / sx; ++x) {
                out.planes[1][size_t(y) * (w / sx) + x] = mean(U, x * sx, y * sy, sx, sy);
                out.planes[2][size_t(y) * (w / sx) + x] = mean(V, x * sx, y * sy, sx, sy);
            }
        break;
    }
    case 0x30100001u:
    case 0x30100002u: {
        plane(0, size_t(w), size_t(h));
        plane(1, size_t(w), size_t(h / 2));
        // Each chroma row holds w / 2 pairs, hence w bytes. For x = 3 the pair is bytes 6 and 7,
        // with V first when vu is set.
        const bool vu = format == 0x30100002u;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                out.planes[1][size_t(y) * w + 2 * x + (vu ? 1 : 0)] = mean(U, 2 * x, 2 * y, 2, 2);
                out.planes[1][size_t(y) * w + 2 * x + (vu ? 0 : 1)] = mean(V, 2 * x, 2 * y, 2, 2);
            }
        break;
    }
    case 0x20000001u:
    case 0x20000002u: {
        plane(0, size_t(2 * w), size_t(h));
        const bool uyvy = format == 0x20000002u;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                uint8_t* p = &out.planes[0][size_t(y) * 2 * w + 2 * x];
                const uint8_t y0 = clampByte(Y[size_t(y) * w + x]), y1 = clampByte(Y[size_t(y) * w + x + 1]);
                const uint8_t u = mean(U, x, y, 2, 1), v = mean(V, x, y, 2, 1);
                if (uyvy) {
                    p[0] = u, p[1] = y0, p[2] = v, p[3] = y1;
                } else {
                    p[0] = y0, p[1] = u, p[2] = y1, p[3] = v;
                }
            }
        // Returns here because luma is already interleaved; the planar luma loop after the switch
        // would overwrite the packed bytes.
        return out;
    }
    default:
        // An unknown format yields an empty image without plane storage, not an error.
        return OwnedImage{};
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.planes[0][size_t(y) * w + x] = clampByte(Y[size_t(y) * w + x]);
    return out;
}

vxmtest::Rgb8 toRgb(const GT_IMAGE& im)
{
    vxmtest::Rgb8 out;
    out.width = int(im.width);
    out.height = int(im.height);
    out.pixels.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // These defaults stand for an unknown format, which comes out black.
            int Y = 0, U = 128, V = 128;
            const auto row = [&](int p, int r) { return im.planes[p].plane + int64_t(r) * im.planes[p].stride; };
            switch (im.format) {
            case 0x30200001u: Y = row(0, y)[x], U = row(1, y / 2)[x / 2], V = row(2, y / 2)[x / 2]; break;
            case 0x20200001u: Y = row(0, y)[x], U = row(1, y)[x / 2], V = row(2, y)[x / 2]; break;
            case 0x10200001u: Y = row(0, y)[x], U = row(1, y)[x], V = row(2, y)[x]; break;
            case 0x30100001u:
            case 0x30100002u: {
                const uint8_t* c = row(1, y / 2) + 2 * (x / 2);
                const bool vu = im.format == 0x30100002u;
                Y = row(0, y)[x], U = c[vu ? 1 : 0], V = c[vu ? 0 : 1];
                break;
            }
            case 0x20000001u:
            case 0x20000002u: {
                // Two pixels share four bytes. Pixel 5 lies in the group at byte 8, its luma at
                // p[2] for YUYV and p[3] for UYVY.
                const uint8_t* p = row(0, y) + 4 * (x / 2);
                const bool uyvy = im.format == 0x20000002u;
                Y = uyvy ? p[1 + 2 * (x % 2)] : p[2 * (x % 2)];
                U = p[uyvy ? 0 : 1], V = p[uyvy ? 2 : 3];
                break;
            }
            default: break;
            }
            // Fixed point with 8 fraction bits: neutral white, Y = 235, gives (298 * 219 + 128) >>
            // 8 = 255. Strong chroma can push a channel out of range either way, hence the clamps.
            const int c = 298 * (Y - 16), d = U - 128, e = V - 128;
            uint8_t* o = &out.pixels[(size_t(y) * out.width + x) * 3];
            o[0] = clampByte((c + 409 * e + 128) >> 8);
            o[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
            o[2] = clampByte((c + 516 * d + 128) >> 8);
        }
    return out;
}

vxmtest::Rgb8 enlarged(const vxmtest::Rgb8& rgb, int f)
{
    vxmtest::Rgb8 out;
    out.width = rgb.width * f;
    out.height = rgb.height * f;
    out.pixels.resize(size_t(out.width) * out.height * 3);
    // With f = 3, output columns 3 to 5 all copy source column 1. The factor must be at least 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::copy_n(&rgb.pixels[(size_t(y / f) * rgb.width + x / f) * 3], 3,
                &out.pixels[(size_t(y) * out.width + x) * 3]);
    return out;
}

namespace {

// Where upright pixel (x, y) of a w x h picture lands when turned.
SfbPoint turnPoint(int degrees, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // w and h are the sizes before the turn. In a 4 x 3 picture, 90 takes (0, 0) to (2, 0) and (0,
    // 2) to (0, 0). Any other angle leaves the point where it is.
    switch (degrees) {
    case 90:
        return { h - 1 - y, x };
    case -90:
        return { y, w - 1 - x };
    case 180:
        return { w - 1 - x, h - 1 - y };
    default:
        return { x, y };
    }
}

} // namespace

vxmtest::Rgb8 turned(const vxmtest::Rgb8& rgb, int degrees)
{
    vxmtest::Rgb8 out;
    const bool side = degrees == 90 || degrees == -90;
    out.width = side ? rgb.height : rgb.width;
    out.height = side ? rgb.width : rgb.height;
    out.pixels.resize(rgb.pixels.size());
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            const SfbPoint p = turnPoint(degrees, x, y, rgb.width, rgb.height);
            std::copy_n(&rgb.pixels[(size_t(y) * rgb.width + x) * 3], 3, &out.pixels[(size_t(p.y) * out.width + p.x) * 3]);
        }
    return out;
}

// The record points into this object's own points, so the MeasuredFace must outlive it, and a
// copied face needs a record of its own.
SfbCoreFace MeasuredFace::coreFace(int32_t id)
{
    SfbCoreFace f{};
    f.sizeTag = 104;
    f.faceId = id;
    f.faceBox = face;
    f.eyeBox1 = eye1;
    f.eyeBox2 = eye2;
    f.rollAngle = roll;
    f.landmarks = points.data();
    f.landmarkCapacity = 250;
    return f;
}

bool astronautFace(MeasuredFace* out, std::string* why)
{
    const std::string path = std::string(SFB_TEST_DATA_DIR) + "/astronaut-face.txt";
    std::ifstream in(path);
    if (!in) {
        if (why)
            *why = "cannot read " + path;
        return false;
    }
    // Filled locally and handed over at the end, so *out is untouched when the file cannot be
    // opened.
    MeasuredFace f;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "face")
            s >> f.face.x >> f.face.y >> f.face.width >> f.face.height;
        else if (key == "eye1")
            s >> f.eye1.x >> f.eye1.y >> f.eye1.width >> f.eye1.height;
        else if (key == "eye2")
            s >> f.eye2.x >> f.eye2.y >> f.eye2.width >> f.eye2.height;
        else if (key == "irises")
            s >> f.iris1.x >> f.iris1.y >> f.iris2.x >> f.iris2.y;
        else if (key == "roll")
            s >> f.roll;
        else {
            // Any other key must be a landmark number, as stoi throws on a word. Numbers outside 0
            // to 67 are skipped.
            const int i = std::stoi(key);
            if (i < 0 || i > 67)
                continue;
            s >> f.points[size_t(2 * i)] >> f.points[size_t(2 * i + 1)];
        }
    }
    *out = f;
    return true;
}

MeasuredFace enlarged(const MeasuredFace& face, int f)
{
    MeasuredFace out = face;
    // Boxes scale by their edges, while points move to the middle of their enlarged pixel: x = 10
    // at f = 3 becomes 31, within columns 30 to 32.
    const auto box = [&](SfbBox b) { return SfbBox{ b.x * f, b.y * f, b.width * f, b.height * f }; };
    out.face = box(face.face);
    out.eye1 = box(face.eye1);
    out.eye2 = box(face.eye2);
    out.iris1 = { face.iris1.x * f + f / 2, face.iris1.y * f + f / 2 };
    out.iris2 = { face.iris2.x * f + f / 2, face.iris2.y * f + f / 2 };
    for (int i = 0; i < 68; ++i)
        if (face.x(i) || face.y(i)) {
            out.points[size_t(2 * i)] = face.x(i) * f + f / 2;
            out.points[size_t(2 * i + 1)] = face.y(i) * f + f / 2;
        }
    return out;
}

MeasuredFace turned(const MeasuredFace& face, int degrees, int32_t w, int32_t h)
{
    MeasuredFace out = face;
    // Turns two opposite corner pixels, both inside the box, hence the - 1 here and the + 1 on the
    // size. In a 100 x 200 picture turned by 90, the box at (10, 20) of 30 x 40 has corners (179,
    // 10) and (140, 39), giving (140, 10) of 40 x 30.
    const auto box = [&](SfbBox b) {
        const SfbPoint a = turnPoint(degrees, b.x, b.y, w, h);
        const SfbPoint c = turnPoint(degrees, b.x + b.width - 1, b.y + b.height - 1, w, h);
        return SfbBox{ std::min(a.x, c.x), std::min(a.y, c.y), std::abs(a.x - c.x) + 1, std::abs(a.y - c.y) + 1 };
    };
    out.face = box(face.face);
    out.eye1 = box(face.eye1);
    out.eye2 = box(face.eye2);
    out.iris1 = turnPoint(degrees, face.iris1.x, face.iris1.y, w, h);
    out.iris2 = turnPoint(degrees, face.iris2.x, face.iris2.y, w, h);
    out.roll = face.roll + degrees;
    if (out.roll > 180)
        out.roll -= 360;
    // Unmeasured points stay at (0, 0); a turn by 90 would otherwise send them to (h - 1, 0).
    for (int i = 0; i < 68; ++i)
        if (face.x(i) || face.y(i)) {
            const SfbPoint p = turnPoint(degrees, face.x(i), face.y(i), w, h);
            out.points[size_t(2 * i)] = p.x;
            out.points[size_t(2 * i + 1)] = p.y;
        }
    return out;
}

} // namespace sfbtest
