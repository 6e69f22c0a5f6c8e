/*
 * Turns the bytes of a model file into a Model and back. Loading goes from load, which reads a
 * bounded regular file into memory, to parse, which checks the trailing checksum, then the fixed
 * header, then each tagged section, and lastly that the sections agree with one another. Both
 * Reader and parse work on plain byte spans, and the caller's Model is assigned only after every
 * check has passed. Writing goes through serialise, which emits the same layout with the checksum
 * last, so a change to the layout has to be made on both sides.
 */
#include "Pnn.h"

#include <cmath>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace pnn {
namespace {

// Reads little-endian values from a span, refusing to go past its end.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool u8(uint8_t* v) { return bytes(v, 1); }
    // Builds the value from single bytes, so the host's byte order does not matter: bytes 34 12
    // (hex) give 0x1234.
    bool u16(uint16_t* v)
    {
        uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        *v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t* v)
    {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        *v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool i32(int32_t* v)
    {
        uint32_t u;
        if (!u32(&u))
            return false;
        std::memcpy(v, &u, 4);
        return true;
    }
    bool f32(float* v)
    {
        uint32_t u;
        if (!u32(&u))
            return false;
        std::memcpy(v, &u, 4);
        // NaN and infinity count as a failed read, so a parsed Model holds finite floats only.
        return std::isfinite(*v);
    }
    bool floats(uint32_t count, std::vector<float>* out)
    {
        // Checked before the resize, so a large count in a short section is refused without
        // allocating for it.
        if (size_t(count) * 4 > left())
            return false;
        out->resize(count);
        for (uint32_t i = 0; i < count; ++i)
            if (!f32(&(*out)[i]))
                return false;
        return true;
    }
    bool skip(size_t n)
    {
        if (n > left())
            return false;
        m_pos += n;
        return true;
    }
    size_t left() const { return m_size - m_pos; }
    bool done() const { return m_pos == m_size; }

private:
    // Every read of a value ends here. A refused read leaves the position and the output as they
    // were.
    bool bytes(void* out, size_t n)
    {
        // Compares with what is left rather than adding n to the position, which could wrap. m_pos
        // never passes m_size, so left() cannot underflow.
        if (n > left())
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Appends values to a growing buffer, low byte first, mirroring Reader.
class Writer {
public:
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    // Writes tag, body length in bytes, then the body. The length excludes the 8 bytes of tag and
    // length, as parse expects.
    void section(uint32_t tag, const Writer& body)
    {
        u32(tag);
        u32(uint32_t(body.m_out.size()));
        m_out.insert(m_out.end(), body.m_out.begin(), body.m_out.end());
    }
    std::vector<uint8_t> m_out;
};

bool knownKind(uint16_t kind)
{
    return kind == KindNoScene || kind == KindScene || kind == KindSkintone || kind == KindColour
        || kind == KindDynamic;
}

// Fills m directly, so a failure can leave it half filled; parse then drops its local Model. The
// reader must cover just this section's body.
bool parseSection(uint32_t tag, Reader& r, Model* m)
{
    switch (tag) {
    case kTagFeatures:
        m->hasFeatures = true;
        return r.u32(&m->featureSet) && r.u32(&m->featureVersion);
    case kTagNorm: {
        uint32_t n;
        if (!r.u32(&n) || n == 0 || n > kMaxFeatures)
            return false;
        // One count serves both arrays: n means are followed by n scales.
        return r.floats(n, &m->mean) && r.floats(n, &m->scale);
    }
    case kTagWeights: {
        uint32_t c, f;
        if (!r.u32(&c) || !r.u32(&f) || c == 0 || c > kMaxClasses || f == 0 || f > kMaxFeatures)
            return false;
        m->classes = c;
        m->features = f;
        // Each class has one weight per feature plus a bias, so 3 classes and 4 features take 3 *
        // 5 = 15 floats. The limits checked above keep the product far from overflowing.
        return r.floats(c * (f + 1), &m->weights);
    }
    case kTagLabels: {
        uint32_t n;
        if (!r.u32(&n) || n == 0 || n > kMaxClasses || size_t(n) * 4 > r.left())
            return false;
        m->labels.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            if (!r.i32(&m->labels[i]))
                return false;
        return true;
    }
    case kTagThresholds: {
        uint32_t n;
        if (!r.u32(&n) || n == 0 || n > kMaxThresholds)
            return false;
        return r.floats(n, &m->thresholds);
    }
    default:
        return false;
    }
}

} // namespace

// Wraps zlib's function of the same name; the leading :: is needed, or the call would find this
// one. The first call, with a null buffer, yields the starting value.
uint32_t crc32(const uint8_t* data, size_t size)
{
    uLong c = ::crc32(0L, Z_NULL, 0);
    return uint32_t(::crc32(c, data, uInt(size)));
}

bool parse(const uint8_t* data, size_t size, Model* out)
{
    // The smallest size that passes is 28 bytes: a 24-byte header without sections and the 4-byte
    // checksum.
    if (!data || size < kHeaderSize + 4 || size > kMaxFileSize)
        return false;
    const size_t body = size - 4;
    Reader digest(data + body, 4);
    uint32_t stored = 0;
    if (!digest.u32(&stored) || stored != crc32(data, body))
        return false;

    Model m;
    Reader r(data, body);
    uint32_t magic;
    uint16_t version;
    uint8_t resize, square;
    uint16_t sections;
    // The reads run in file order because || evaluates left to right and stops at the first
    // failure; moving a term changes which bytes it gets.
    if (!r.u32(&magic) || magic != kMagic || !r.u16(&version) || version == 0 || version > kFormatVersion
        || !r.u16(&m.kind) || !knownKind(m.kind) || !r.i32(&m.uid) || !r.i32(&m.inputSize) || !r.u8(&resize)
        || !r.u8(&square) || !r.u16(&sections) || sections > kMaxSections)
        return false;
    uint32_t reserved;
    if (!r.u32(&reserved) || reserved != 0)
        return false;
    if (m.inputSize < 16 || m.inputSize > 4096 || resize > 1 || square > 1)
        return false;
    m.resize = resize != 0;
    m.square = square != 0;

    uint32_t seen = 0;
    for (uint16_t i = 0; i < sections; ++i) {
        uint32_t tag, length;
        if (!r.u32(&tag) || !r.u32(&length) || length > r.left())
            return false;
        // Each tag once; its body must be read exactly to its length.
        const uint32_t bit = tag == kTagFeatures ? 1u
            : tag == kTagNorm                    ? 2u
            : tag == kTagWeights                 ? 4u
            : tag == kTagLabels                  ? 8u
            : tag == kTagThresholds              ? 16u
                                                 : 0u;
        if (bit == 0 || (seen & bit))
            return false;
        // With five known tags and no repeats, a sixth section always fails, although the header
        // check admits a higher count.
        seen |= bit;
        // The section's own reader stops at its length.
        const size_t consumed = body - r.left();
        Reader s(data + consumed, length);
        if (!parseSection(tag, s, &m) || !s.done())
            return false;
        // The section was read through its own Reader, so the outer one must still be moved past
        // it.
        if (!r.skip(length))
            return false;
    }
    if (!r.done())
        return false;
    // The parts must fit together.
    if (!m.mean.empty() && m.mean.size() != m.scale.size())
        return false;
    // Sections may come in any order, so these checks wait until all are read. Weights require one
    // label per class, while normalisation stays optional.
    if (m.classes) {
        if (!m.mean.empty() && m.mean.size() != m.features)
            return false;
        if (m.labels.size() != m.classes)
            return false;
    }
    *out = std::move(m);
    return true;
}

bool load(const std::string& path, Model* out)
{
    // Regular files only: a fifo or a device named like a model must not
    // block or feed the reader without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Checks the open descriptor rather than the path, so the file examined is the one read. The
    // size limit also bounds the buffer below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > kMaxFileSize) {
        ::close(fd);
        return false;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    // read may return fewer bytes than asked, so it repeats until the buffer is full. An
    // interrupted call is retried; an error or early end leaves got short, which fails the final
    // test.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    // A file that changed size while it was read is not used.
    return got == bytes.size() && parse(bytes.data(), bytes.size(), out);
}

// Does no validation: a Model whose parts disagree is written as it is, and parse would refuse the
// result.
std::vector<uint8_t> serialise(const Model& m)
{
    Writer w;
    uint16_t sections = 0;
    // Sections are collected apart because the header in front of them holds their count, known
    // only at the end.
    Writer body;
    if (m.hasFeatures) {
        Writer s;
        s.u32(m.featureSet);
        s.u32(m.featureVersion);
        body.section(kTagFeatures, s);
        ++sections;
    }
    if (!m.mean.empty()) {
        Writer s;
        s.u32(uint32_t(m.mean.size()));
        for (float v : m.mean)
            s.f32(v);
        for (float v : m.scale)
            s.f32(v);
        body.section(kTagNorm, s);
        ++sections;
    }
    if (m.classes) {
        Writer s;
        s.u32(m.classes);
        s.u32(m.features);
        for (float v : m.weights)
            s.f32(v);
        body.section(kTagWeights, s);
        ++sections;
    }
    if (!m.labels.empty()) {
        Writer s;
        s.u32(uint32_t(m.labels.size()));
        for (int32_t v : m.labels)
            s.i32(v);
        body.section(kTagLabels, s);
        ++sections;
    }
    if (!m.thresholds.empty()) {
        Writer s;
        s.u32(uint32_t(m.thresholds.size()));
        for (float v : m.thresholds)
            s.f32(v);
        body.section(kTagThresholds, s);
        ++sections;
    }
    w.u32(kMagic);
    w.u16(kFormatVersion);
    w.u16(m.kind);
    w.i32(m.uid);
    w.i32(m.inputSize);
    w.u8(m.resize ? 1 : 0);
    w.u8(m.square ? 1 : 0);
    w.u16(sections);
    w.u32(0);
    w.m_out.insert(w.m_out.end(), body.m_out.begin(), body.m_out.end());
    // Computed last, over header and sections together, which is the span parse checks.
    w.u32(crc32(w.m_out.data(), w.m_out.size()));
    return w.m_out;
}

} // namespace pnn
