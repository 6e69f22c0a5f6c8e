// sfb-find-faces [photo]: the faces the engine finds in a photograph (by
// default the astronaut of the test photographs), through the face kit
// that the engine loads by itself from the program's folder. Prints one
// line per face and "faces: n"; exits 0 when a face was found, 1 when none
// was, 2 when the photograph cannot be read or detection fails.

#include <cstdio>
#include <string>

#include "FacePhotos.h"
#include "PhotoIO.h"
#include "SfbEngine.h"
#include "TestPhotos.h"

int main(int argc, char** argv)
{
    std::string path;
    if (argc > 1) {
        path = argv[1];
    } else {
        std::string why;
        const std::string folder = vxmtest::testPhotoFolder(&why);
        if (folder.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 2;
        }
        path = folder + "/astronaut.png";
    }
    vxmtest::Rgb8 rgb;
    std::string error;
    if (!vxmtest::loadPhoto(path, &rgb, &error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    sfbtest::OwnedImage image = sfbtest::toEngine(rgb, GT_YUV420_P3);
    SfbEngine* engine = nullptr;
    if (SfbEngineCreate(&engine) != SFB_OK) {
        std::fprintf(stderr, "no engine\n");
        return 2;
    }
    SFB_FACE* faces = nullptr;
    int count = 0;
    const SfbResult r = engine->ops->DetectFaces(engine, &image.image, &faces, &count);
    if (r != SFB_OK && r != SFB_NOTHING_TO_DO) {
        std::fprintf(stderr, "detection failed: %d\n", int(r));
        engine->ops->Release(engine);
        return 2;
    }
    for (int i = 0; i < count; ++i)
        std::printf("face %d: %d %d %d %d\n", i, faces[i].x, faces[i].y, faces[i].width, faces[i].height);
    std::printf("faces: %d\n", count);
    if (faces)
        engine->ops->FreeFaces(engine, faces, count);
    engine->ops->Release(engine);
    return count > 0 ? 0 : 1;
}
