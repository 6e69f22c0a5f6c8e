/*
 * Turns a dlib shape predictor into one flat file and maps such a file back for fitting. convert
 * reads the model through dlib, checks that all cascades and trees have equal counts, and writes
 * the sections one after another. open walks the same sections in the same order, so the two must
 * change together. Both go through bytesFor, which sets the accepted limits and the exact file
 * size. The initial shape, anchors and deltas are copied out of the mapping, while splits and
 * leaves are used in place and stay valid as long as the object lives.
 */
#include "RawShapeModel.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace libface {

namespace {

constexpr char kMagic[8] = { 'L', 'F', 'S', 'H', 'A', 'P', 'E', '1' };

// Bytes of the file for a header, or 0 when the header is implausible.
size_t bytesFor(const RawShapeHeader& h)
{
    // leaves must be splits + 1 because the tree walk ends at a node from splits to 2 * splits:
    // with 15 splits it stops at 15 .. 30, which is leaf 0 .. 15. The upper limits keep the
    // products below within a 64-bit size_t.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.points == 0 || h.points > 1000 || h.cascades == 0
        || h.cascades > 100 || h.trees == 0 || h.trees > 10000 || h.splits == 0 || h.splits > 1000
        || h.leaves != h.splits + 1 || h.features == 0 || h.features > 100000)
        return 0;
    const size_t p2 = 2 * size_t(h.points);
    const size_t trees = size_t(h.cascades) * h.trees;
    // A feature takes an anchor (4) and a delta (8), a split two indices and a threshold. For 2
    // points and one cascade of one tree with 1 feature, 1 split and 2 leaves: 40 + 16 + 12 + 12 +
    // 32 = 112 bytes.
    return sizeof(RawShapeHeader) + 4 * p2 + size_t(h.cascades) * h.features * 12 + trees * h.splits * 12
        + trees * h.leaves * p2 * 4;
}

} // namespace

RawShapeModel::~RawShapeModel()
{
    if (m_map)
        munmap(m_map, m_mapSize);
}

std::unique_ptr<RawShapeModel> RawShapeModel::open(const std::string& path, uint64_t sourceSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    RawShapeHeader h{};
    const bool readable = fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof h && pread(fd, &h, sizeof h, 0) == ssize_t(sizeof h);
    const size_t size = readable ? bytesFor(h) : 0;
    // The size must match exactly, since touching mapped pages beyond the end of a file raises
    // SIGBUS.
    if (size == 0 || size != size_t(st.st_size) || (sourceSize != 0 && h.sourceSize != sourceSize)) {
        ::close(fd);
        return nullptr;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return nullptr;
    // From here on a return of null also unmaps the file, through the destructor.
    std::unique_ptr<RawShapeModel> m(new RawShapeModel);
    m->m_map = map;
    m->m_mapSize = size;
    m->m_header = h;
    const char* p = static_cast<const char*>(map) + sizeof h;
    const size_t p2 = 2 * size_t(h.points);
    m->m_initial.set_size(long(p2));
    for (size_t k = 0; k < p2; ++k, p += 4)
        std::memcpy(&m->m_initial(long(k)), p, 4);
    m->m_anchors.resize(h.cascades);
    m->m_deltas.resize(h.cascades);
    for (uint32_t c = 0; c < h.cascades; ++c) {
        m->m_anchors[c].resize(h.features);
        m->m_deltas[c].resize(h.features);
        for (uint32_t f = 0; f < h.features; ++f, p += 4) {
            uint32_t a;
            std::memcpy(&a, p, 4);
            // An anchor picks a point of the current shape during the fit, so a larger one would
            // read outside it.
            if (a >= h.points)
                return nullptr;
            m->m_anchors[c][f] = a;
        }
        for (uint32_t f = 0; f < h.features; ++f, p += 8) {
            float d[2];
            std::memcpy(d, p, 8);
            m->m_deltas[c][f] = dlib::vector<float, 2>(d[0], d[1]);
        }
    }
    // Used in place: the header and the sections before this one are multiples of 4 bytes and the
    // mapping starts on a page, so the values are aligned.
    m->m_splits = reinterpret_cast<const Split*>(p);
    const size_t splitCount = size_t(h.cascades) * h.trees * h.splits;
    for (size_t i = 0; i < splitCount; ++i)
        if (m->m_splits[i].idx1 >= h.features || m->m_splits[i].idx2 >= h.features)
            return nullptr;
    m->m_leaves = reinterpret_cast<const float*>(p + splitCount * sizeof(Split));
    return m;
}

bool RawShapeModel::convert(const std::string& dlibPath, const std::string& outPath, std::string* why)
{
    const auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    std::ifstream in(dlibPath, std::ios::binary);
    if (!in)
        return fail("cannot read " + dlibPath);
    int version = 0;
    dlib::matrix<float, 0, 1> initial;
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    try {
        // The order of dlib's serialize(shape_predictor).
        dlib::deserialize(version, in);
        if (version != 1)
            return fail("unknown dlib shape predictor version");
        dlib::deserialize(initial, in);
        dlib::deserialize(forests, in);
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
    } catch (const dlib::serialization_error& e) {
        return fail(std::string("not a dlib shape predictor: ") + e.what());
    }
    RawShapeHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.points = uint32_t(initial.size() / 2);
    h.cascades = uint32_t(forests.size());
    // An empty model leaves zeros here, which bytesFor then rejects, so forests[0] is not touched
    // when there is none.
    h.trees = forests.empty() ? 0 : uint32_t(forests[0].size());
    h.splits = h.trees ? uint32_t(forests[0][0].splits.size()) : 0;
    h.leaves = h.trees ? uint32_t(forests[0][0].leaf_values.size()) : 0;
    h.features = anchors.empty() ? 0 : uint32_t(anchors[0].size());
    struct stat st {};
    if (stat(dlibPath.c_str(), &st) != 0)
        return fail("cannot stat " + dlibPath);
    h.sourceSize = uint64_t(st.st_size);
    if (bytesFor(h) == 0 || anchors.size() != forests.size() || deltas.size() != forests.size())
        return fail("unexpected model shape");
    // The header holds one count for all cascades and trees, and readers find a tree by
    // multiplication, so a single odd one would shift everything after it.
    for (size_t c = 0; c < forests.size(); ++c) {
        if (forests[c].size() != h.trees || anchors[c].size() != h.features || deltas[c].size() != h.features)
            return fail("cascades of different sizes");
        for (const auto& tree : forests[c]) {
            if (tree.splits.size() != h.splits || tree.leaf_values.size() != h.leaves)
                return fail("trees of different sizes");
            for (const auto& s : tree.splits)
                if (s.idx1 >= h.features || s.idx2 >= h.features)
                    return fail("split outside the features");
            for (const auto& leaf : tree.leaf_values)
                if (size_t(leaf.size()) != 2 * size_t(h.points))
                    return fail("leaf of the wrong size");
        }
    }
    const std::string temporary = outPath + ".new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const auto put = [&](const void* p, size_t n) { out.write(static_cast<const char*>(p), std::streamsize(n)); };
    put(&h, sizeof h);
    put(&initial(0), 4 * size_t(initial.size()));
    for (size_t c = 0; c < forests.size(); ++c) {
        for (unsigned long a : anchors[c]) {
            const uint32_t v = uint32_t(a);
            put(&v, 4);
        }
        for (const auto& d : deltas[c]) {
            const float v[2] = { d.x(), d.y() };
            put(v, 8);
        }
    }
    // All splits come before all leaves, both in tree order: with 10 trees a cascade, tree 3 of
    // cascade 2 is number 23 in either array.
    for (const auto& cascade : forests)
        for (const auto& tree : cascade)
            for (const auto& s : tree.splits) {
                const Split v{ uint32_t(s.idx1), uint32_t(s.idx2), s.thresh };
                put(&v, sizeof v);
            }
    for (const auto& cascade : forests)
        for (const auto& tree : cascade)
            for (const auto& leaf : tree.leaf_values)
                put(&leaf(0), 4 * size_t(leaf.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below and not after the
    // rename.
    out.close();
    if (!out)
        return fail("cannot write " + temporary);
    // The rename swaps the finished file in as a whole; a process that has the old one mapped
    // keeps its old contents.
    if (std::rename(temporary.c_str(), outPath.c_str()) != 0)
        return fail("cannot rename " + temporary);
    return true;
}

} // namespace libface
