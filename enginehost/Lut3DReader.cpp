// Readers of the 3D table file formats. Numbers are read independently of
// the process locale; non-finite values count as syntax errors.

#include "Lut3D.h"

#include <QtGlobal>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Longer lines keep their first kMaxLineLength characters; the rest is
// passed over. No number or keyword of the formats comes near it.
constexpr size_t kMaxLineLength = 4096;

enum class LineResult { Line, End };

class LineReader {
public:
    explicit LineReader(std::FILE* f)
        : m_file(f)
    {
    }

    LineResult next(std::string& line)
    {
        line.clear();
        int c;
        bool any = false;
        while ((c = std::fgetc(m_file)) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (line.size() < kMaxLineLength)
                line.push_back(char(c));
        }
        if (!any)
            return LineResult::End;
        ++m_number;
        return LineResult::Line;
    }

    int number() const { return m_number; }

private:
    std::FILE* m_file;
    int m_number = 0;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isBlank(const std::string& line)
{
    for (char c : line)
        if (!isSpace(c))
            return false;
    return true;
}

bool isComment(const std::string& line)
{
    for (char c : line)
        if (!isSpace(c))
            return c == '#';
    return false;
}

bool skippable(const std::string& line) { return isBlank(line) || isComment(line); }

bool startsWith(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

// A header keyword line of a "cube" file (TITLE, LUT_1D_INPUT_RANGE, ...):
// its first character other than white space is a capital letter.
bool isKeyword(const std::string& line)
{
    for (char c : line)
        if (!isSpace(c))
            return c >= 'A' && c <= 'Z';
    return false;
}

// Reads up to count numbers separated by white space from text; returns
// how many were read before the first that is missing or not a number.
template <typename T>
int readNumbers(const char* text, T* out, int count)
{
    const char* p = text;
    const char* end = text + std::strlen(text);
    int read = 0;
    while (read < count) {
        while (p < end && isSpace(*p))
            ++p;
        if (p < end && *p == '+')
            ++p;
        T value {};
        const auto res = std::from_chars(p, end, value);
        if (res.ec != std::errc())
            break;
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value))
                break;
        }
        if (res.ptr < end && !isSpace(*res.ptr))
            break;
        out[read++] = value;
        p = res.ptr;
    }
    return read;
}

// Integer with C prefixes: 0x hexadecimal, 0 octal, else decimal; 0 when
// the text holds none.
long readSize(const char* text) { return std::strtol(text, nullptr, 0); }

class TableFile {
public:
    TableFile(LutContext* ctx, const char* format)
        : m_ctx(ctx)
        , m_format(format)
    {
    }

    ~TableFile()
    {
        if (m_file)
            std::fclose(m_file);
    }

    bool open()
    {
        m_file = std::fopen(m_ctx->path, "rb");
        if (!m_file)
            qWarning("Cannot open lookup table file %s", m_ctx->path);
        return m_file != nullptr;
    }

    LineReader reader() const { return LineReader(m_file); }

    int invalid(const LineReader& r, const char* why) const
    {
        qWarning("Lookup table %s (%s, line %d): %s", m_ctx->path, m_format, r.number(), why);
        return kLutInvalidData;
    }

    int unsupported(const char* why, long size) const
    {
        qWarning("Lookup table %s (%s): %s (%ld points per axis; 2 to %d are supported)", m_ctx->path, m_format,
            why, size, kLutMaxSize);
        return kLutUnsupported;
    }

    LutContext* ctx() const { return m_ctx; }

private:
    LutContext* m_ctx;
    const char* m_format;
    std::FILE* m_file = nullptr;
};

// Next line that is neither blank nor a comment.
LineResult nextSignificant(LineReader& r, std::string& line)
{
    LineResult res;
    while ((res = r.next(line)) == LineResult::Line && skippable(line)) { }
    return res;
}

// Index of entry i of a file whose first axis varies fastest (red for
// "cube"), or whose last axis does (blue, the other formats).
float* entryFor(LutContext* ctx, int i, int n, bool redFastest)
{
    const int a = i % n, b = (i / n) % n, c = i / (n * n);
    return redFastest ? ctx->table[a][b][c] : ctx->table[c][b][a];
}

int readCube(TableFile& file)
{
    LineReader r = file.reader();
    std::string line;
    bool anyTable = false;
    for (;;) {
        LineResult res;
        while ((res = r.next(line)) == LineResult::Line && !startsWith(line, "LUT_3D_SIZE ")) { }
        if (res == LineResult::End)
            break;
        const long n = readSize(line.c_str() + 12);
        if (n < 2 || n > kLutMaxSize)
            return file.unsupported("table size out of range", n);
        const int count = int(n * n * n);
        for (int i = 0; i < count;) {
            if (r.next(line) == LineResult::End)
                return file.invalid(r, "unexpected end of file");
            if (skippable(line))
                continue;
            // Keyword lines of the header come before the first entry; the
            // domain is read but not applied, other keywords are passed over.
            if (i == 0 && (startsWith(line, "DOMAIN_MIN ") || startsWith(line, "DOMAIN_MAX "))) {
                float domain[3];
                if (readNumbers(line.c_str() + 11, domain, 3) != 3)
                    return file.invalid(r, "malformed domain");
                continue;
            }
            if (i == 0 && startsWith(line, "DOMAIN_"))
                return file.invalid(r, "unknown domain keyword");
            if (i == 0 && isKeyword(line))
                continue;
            float v[3];
            if (readNumbers(line.c_str(), v, 3) != 3)
                return file.invalid(r, "expected three numbers");
            float* e = entryFor(file.ctx(), i, int(n), true);
            e[0] = v[0], e[1] = v[1], e[2] = v[2];
            ++i;
        }
        file.ctx()->size = int32_t(n);
        anyTable = true;
    }
    if (!anyTable)
        return file.invalid(r, "no LUT_3D_SIZE line");
    return kLutOk;
}

// Reads n^3 lines of three numbers, blue varying fastest. divisor scales
// every number; skipBlank passes over blank and comment lines.
template <typename T>
int readEntries(TableFile& file, LineReader& r, int n, float divisor, bool skipBlank, const int* order,
    std::string* pending)
{
    std::string line;
    const int count = n * n * n;
    for (int i = 0; i < count;) {
        if (pending && !pending->empty()) {
            line.swap(*pending);
            pending->clear();
        } else {
            if (r.next(line) == LineResult::End)
                return file.invalid(r, "unexpected end of file");
        }
        if (skipBlank && skippable(line))
            continue;
        T v[3];
        if (readNumbers(line.c_str(), v, 3) != 3)
            return file.invalid(r, "expected three numbers");
        float* e = entryFor(file.ctx(), i, n, false);
        for (int k = 0; k < 3; ++k)
            e[k] = float(v[order ? order[k] : k]) / divisor;
        ++i;
    }
    file.ctx()->size = n;
    return kLutOk;
}

int readDat(TableFile& file)
{
    LineReader r = file.reader();
    std::string line;
    long n = 33;
    const LineResult res = nextSignificant(r, line);
    std::string pending;
    bool sized = false;
    if (res == LineResult::Line) {
        if (startsWith(line, "3DLUTSIZE ")) {
            n = readSize(line.c_str() + 10);
            sized = true;
        } else {
            pending = line;
        }
    }
    if (n < 2 || n > kLutMaxSize)
        return file.unsupported(sized ? "table size out of range" : "no 3DLUTSIZE line", n);
    return readEntries<float>(file, r, int(n), 1.0f, true, nullptr, &pending);
}

int read3dl(TableFile& file)
{
    // The format's lattice has 17 points per axis, more than a context holds.
    return file.unsupported("3dl tables do not fit", 17);
}

int readM3d(TableFile& file)
{
    LineReader r = file.reader();
    std::string line;
    long in = 0, out = 0;
    int order[3] = { 0, 1, 2 };
    bool haveValues = false;
    LineResult res;
    while ((res = r.next(line)) == LineResult::Line) {
        if (startsWith(line, "in"))
            in = readSize(line.c_str() + 2);
        else if (startsWith(line, "out"))
            out = readSize(line.c_str() + 3);
        else if (startsWith(line, "values")) {
            const char* p = line.c_str() + 6;
            for (int k = 0; k < 3; ++k) {
                while (*p && isSpace(*p))
                    ++p;
                const char c = char(std::tolower((unsigned char)*p));
                order[k] = c == 'r' ? 0 : c == 'g' ? 1 : c == 'b' ? 2 : k;
                while (*p && !isSpace(*p))
                    ++p;
            }
            haveValues = true;
            break;
        }
    }
    if (!haveValues)
        return file.invalid(r, "no values line");
    if (in < 2 || in > 4096 || out < 2 || out > 4096)
        return file.invalid(r, "input or output count out of range");
    int n = 2;
    while (n * n * n < in)
        ++n;
    if (n > kLutMaxSize)
        return file.unsupported("table size out of range", n);
    // order[k]: which number of a line feeds channel k.
    return readEntries<float>(file, r, n, float(out - 1), false, order, nullptr);
}

bool sameText(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    return *a == *b;
}

} // namespace

int lut3d_init(LutContext* context, const char* extension)
{
    if (!context || !context->path)
        return kLutInvalidData;
    const char* ext = extension ? extension : "";
    int (*reader)(TableFile&) = nullptr;
    const char* format = nullptr;
    if (sameText(ext, "cube"))
        reader = readCube, format = "cube";
    else if (sameText(ext, "dat"))
        reader = readDat, format = "dat";
    else if (sameText(ext, "3dl"))
        reader = read3dl, format = "3dl";
    else if (sameText(ext, "m3d"))
        reader = readM3d, format = "m3d";
    if (!reader) {
        qWarning("Lookup table %s: unknown format \"%s\"", context->path, ext);
        return kLutUnsupported;
    }
    TableFile file(context, format);
    if (!file.open())
        return kLutInvalidData;
    return reader(file);
}
