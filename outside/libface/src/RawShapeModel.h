#pragma once
// dlib's 68-point shape predictor kept in one raw file that is mapped into
// memory instead of deserialised (dlib's portable number format reads the
// 99 MB model at a fraction of disk speed). The fit runs dlib's own steps
// over the mapped arrays and gives dlib's results bit for bit.
//
// File layout (native byte order, 4-byte values): the header below, the
// initial shape (2 x points floats), per cascade its feature anchors
// (uint32 x features) and deltas (2 x features floats), every tree's splits
// (idx1, idx2 as uint32 and the threshold as float, depth splits per tree),
// then every tree's leaves (leaves x 2 x points floats).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dlib/image_processing/shape_predictor.h>

namespace libface {

struct RawShapeHeader {
    char magic[8]; // "LFSHAPE1"
    uint32_t points, cascades, trees, splits, leaves, features;
    uint64_t sourceSize; // bytes of the dlib model it was made from
};

class RawShapeModel {
public:
    ~RawShapeModel();
    RawShapeModel(const RawShapeModel&) = delete;
    RawShapeModel& operator=(const RawShapeModel&) = delete;

    // Maps path; null when it is missing, not of this layout, or not made
    // from a dlib model of sourceSize bytes (0: any).
    static std::unique_ptr<RawShapeModel> open(const std::string& path, uint64_t sourceSize);

    // Writes dlib's model at dlibPath in the raw layout to outPath; false
    // with the reason in *why.
    static bool convert(const std::string& dlibPath, const std::string& outPath, std::string* why);

    unsigned long num_parts() const { return m_header.points; }

    template <typename Image>
    dlib::full_object_detection operator()(const Image& img, const dlib::rectangle& rect) const
    {
        const unsigned long P2 = 2ul * m_header.points;
        dlib::matrix<float, 0, 1> current = m_initial;
        std::vector<float> values;
        for (unsigned long c = 0; c < m_header.cascades; ++c) {
            dlib::impl::extract_feature_pixel_values(img, rect, current, m_initial, m_anchors[c], m_deltas[c], values);
            for (unsigned long t = 0; t < m_header.trees; ++t) {
                const size_t tree = size_t(c) * m_header.trees + t;
                const Split* s = m_splits + tree * m_header.splits;
                unsigned long i = 0;
                while (i < m_header.splits)
                    i = values[s[i].idx1] - values[s[i].idx2] > s[i].thresh ? 2 * i + 1 : 2 * i + 2;
                const float* leaf = m_leaves + (tree * m_header.leaves + (i - m_header.splits)) * P2;
                for (unsigned long k = 0; k < P2; ++k)
                    current(long(k)) += leaf[k];
            }
        }
        const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(rect);
        std::vector<dlib::point> parts(m_header.points);
        for (unsigned long i = 0; i < parts.size(); ++i)
            parts[i] = toImage(dlib::impl::location(current, i));
        return dlib::full_object_detection(rect, parts);
    }

private:
    struct Split {
        uint32_t idx1, idx2;
        float thresh;
    };
    RawShapeModel() = default;

    void* m_map = nullptr;
    size_t m_mapSize = 0;
    RawShapeHeader m_header{};
    dlib::matrix<float, 0, 1> m_initial;
    std::vector<std::vector<unsigned long>> m_anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> m_deltas;
    const Split* m_splits = nullptr;
    const float* m_leaves = nullptr;
};

} // namespace libface
