// Makes the face kit's raw landmark model from dlib's 68-point shape
// predictor and checks that it fits exactly as dlib does: both fit the same
// boxes on a textured test picture and every point must agree.
//   libface_model_gen DLIB_MODEL.dat OUTPUT.raw

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlib/image_processing.h>

#include "RawShapeModel.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DLIB_MODEL.dat OUTPUT.raw\n", argv[0]);
        return 2;
    }
    std::string why;
    if (!libface::RawShapeModel::convert(argv[1], argv[2], &why)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    const std::unique_ptr<libface::RawShapeModel> raw = libface::RawShapeModel::open(argv[2], 0);
    dlib::shape_predictor dlibs;
    try {
        dlib::deserialize(argv[1]) >> dlibs;
    } catch (const dlib::serialization_error& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    if (!raw || raw->num_parts() != dlibs.num_parts()) {
        std::fprintf(stderr, "%s: the raw model does not open\n", argv[0]);
        std::remove(argv[2]);
        return 1;
    }
    // A picture with blobs and ramps, so the fits travel far from the mean.
    dlib::array2d<unsigned char> picture(480, 640);
    for (long y = 0; y < picture.nr(); ++y)
        for (long x = 0; x < picture.nc(); ++x)
            picture[y][x] = (unsigned char)((x * 3 + y * 5 + ((x / 37) ^ (y / 23)) * 41 + (x * y) % 17) & 255);
    long checked = 0;
    for (long side = 40; side <= 400; side += 60)
        for (long left = -20; left + side < 660; left += 97)
            for (long top = -10; top + side < 490; top += 83) {
                const dlib::rectangle box(left, top, left + side - 1, top + side - 1);
                const dlib::full_object_detection a = dlibs(picture, box), b = (*raw)(picture, box);
                for (unsigned long i = 0; i < a.num_parts(); ++i)
                    if (a.part(i) != b.part(i)) {
                        std::fprintf(stderr, "%s: point %lu of box (%ld, %ld, %ld) differs from dlib's\n", argv[0],
                            i, left, top, side);
                        std::remove(argv[2]);
                        return 1;
                    }
                ++checked;
            }
    std::printf("raw landmark model written, %ld fits identical to dlib's\n", checked);
    return 0;
}
