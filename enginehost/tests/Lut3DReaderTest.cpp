/*
 * Writes small LUT files in the cube, dat and m3d formats to a temporary directory, loads them
 * through lut3d_init and checks the result code and the loaded table. The generators and
 * expectTable share valueOf, so an entry that lands at the wrong place or in the wrong channel
 * shows up as a wrong number. The formats differ in line order, header and scaling, and each has
 * its own test. Refused input must give either kLutUnsupported or kLutInvalidData, and the tests
 * tell the two apart.
 */
#include "Lut3D.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

struct DeleteContext {
    void operator()(LutContext* c) const { deleteLutContext(c); }
};
using Context = std::unique_ptr<LutContext, DeleteContext>;

// Entry (r, g, b) of the test tables: a distinct value per entry and axis.
float valueOf(int r, int g, int b, int k, int n)
{
    // The value grows with the entry's own index on axis k, and the 0.01 steps keep the channels
    // apart. With n = 3, entry (2, 1, 0) is 0.51, 0.27, 0.03. The results stay between 0.01 and
    // 0.53 for n of 2 or more.
    const int idx[3] = { r, g, b };
    return float(idx[k]) / float(n - 1) * 0.5f + 0.01f * float(k + 1);
}

std::string cubeBody(int n, const std::string& header = std::string())
{
    std::string s = header;
    char line[96];
    // Red is the innermost loop because cube files let red vary fastest; datBody nests the loops
    // the other way round.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", valueOf(r, g, b, 0, n), valueOf(r, g, b, 1, n),
                    valueOf(r, g, b, 2, n));
                s += line;
            }
    return s;
}

std::string cube(int n) { return "TITLE \"t\"\n# comment\nLUT_3D_SIZE " + std::to_string(n) + "\n" + cubeBody(n); }

std::string datBody(int n, float scale = 1.0f)
{
    std::string s;
    char line[96];
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", valueOf(r, g, b, 0, n) * scale,
                    valueOf(r, g, b, 1, n) * scale, valueOf(r, g, b, 2, n) * scale);
                s += line;
            }
    return s;
}

class Lut3DReader : public ::testing::Test {
protected:
    // Writes the content unchanged and closes the file before loading, so that all of it is on
    // disk. Opening for writing empties an earlier file, so a loop may reuse one name. The format
    // follows from ext, not from the file name: "bad.tbl" is read as cube, dat or m3d.
    int read(const std::string& name, const std::string& content, const char* ext, Context* out = nullptr)
    {
        const QString path = m_dir.filePath(QString::fromStdString(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
        f.close();
        return readPath(path, ext, out);
    }

    // Loads into a fresh context, so nothing carries over from an earlier file. The context moves
    // to out on failure too; without out it is deleted on return.
    int readPath(const QString& path, const char* ext, Context* out = nullptr)
    {
        Context c(createLutContext(nullptr));
        EXPECT_TRUE(setLutContextPath(c.get(), path.toUtf8().constData()));
        const int res = lut3d_init(c.get(), ext);
        if (out)
            *out = std::move(c);
        return res;
    }

    // Returns void because the ASSERT macros need it. They leave this function but not the calling
    // test.
    static void expectTable(const LutContext* c, int n)
    {
        // Checked before the loops, as n is also used to index the table.
        ASSERT_EQ(c->size, n);
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_NEAR(c->table[r][g][b][k], valueOf(r, g, b, k, n), 2e-6)
                            << r << " " << g << " " << b << " " << k;
    }

    // Each test gets its own fixture object and so its own directory, which is removed with it.
    QTemporaryDir m_dir;
};

TEST_F(Lut3DReader, CubeSizeLimits)
{
    // Sizes 2 to 16 are accepted. For n = 1, valueOf divides 0 by 0, so the body holds no real
    // numbers; the expected kLutUnsupported shows that the size is judged before the data.
    const struct {
        int n;
        int result;
    } cases[] = { { 1, kLutUnsupported }, { 2, kLutOk }, { 8, kLutOk }, { 16, kLutOk }, { 17, kLutUnsupported },
        { 33, kLutUnsupported }, { 65, kLutUnsupported } };
    for (const auto& c : cases) {
        Context ctx;
        EXPECT_EQ(read("size.cube", cube(c.n), "cube", &ctx), c.result) << "size " << c.n;
        if (c.result == kLutOk)
            expectTable(ctx.get(), c.n);
    }
    // The size may be written with C prefixes.
    Context ctx;
    // The extension in capitals must select the same reader.
    EXPECT_EQ(read("hex.cube", "LUT_3D_SIZE 0x4\n" + cubeBody(4), "CUBE", &ctx), kLutOk);
    expectTable(ctx.get(), 4);
}

TEST_F(Lut3DReader, CubeHeaderLinesAndDomains)
{
    Context ctx;
    const std::string text = "# made by hand\nTITLE \"x\"\nLUT_3D_SIZE 3\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n\n"
                             "LUT_3D_INPUT_RANGE 0 1\n"
        + cubeBody(3) + "\n# trailing comment\n";
    // The domain and range lines, the blank lines and the comment after the data must not be
    // counted as entries.
    EXPECT_EQ(read("header.cube", text, "cube", &ctx), kLutOk);
    expectTable(ctx.get(), 3);
}

TEST_F(Lut3DReader, MalformedFilesAreRefused)
{
    std::string truncated = cube(4);
    // Cut in half and then back to the last full line, so that the one thing wrong is the number
    // of entries.
    truncated.resize(truncated.size() / 2);
    truncated.resize(truncated.rfind('\n') + 1);
    std::string nonNumeric = cube(3);
    nonNumeric.replace(nonNumeric.find("0.01"), 4, "abcd");
    // From here to longLine, one bad line stands before a complete body. A reader that merely
    // skipped the bad line would find its 8 entries and succeed, so the refusal has to come from
    // that line.
    std::string twoNumbers = "LUT_3D_SIZE 2\n0.1 0.2\n" + cubeBody(2);
    std::string notANumber = "LUT_3D_SIZE 2\nnan 0 0\n" + cubeBody(2);
    std::string infinite = "LUT_3D_SIZE 2\n0 inf 0\n" + cubeBody(2);
    std::string glued = "LUT_3D_SIZE 2\n0.1 0.2 0.3x\n" + cubeBody(2);
    std::string badDomain = "LUT_3D_SIZE 2\nDOMAIN_FOO 0 0 0\n" + cubeBody(2);
    std::string shortDomain = "LUT_3D_SIZE 2\nDOMAIN_MIN 0 0\n" + cubeBody(2);
    // The 600 spaces are followed by a valid entry, which leaves the length of the line as the
    // reason to refuse it.
    std::string longLine = "LUT_3D_SIZE 2\n" + std::string(600, ' ') + "0 0 0\n" + cubeBody(2);
    // The length counts 14 bytes of size line, 5 raw bytes and the newline.
    std::string binary("LUT_3D_SIZE 2\n\x01\x02\x03\xff\xfe\n", 20);

    const struct {
        const char* name;
        std::string text;
        const char* ext;
        int result;
    } cases[] = {
        { "no size line", cubeBody(4), "cube", kLutInvalidData },
        { "empty file", "", "cube", kLutInvalidData },
        { "truncated", truncated, "cube", kLutInvalidData },
        { "non-numeric", nonNumeric, "cube", kLutInvalidData },
        { "two numbers", twoNumbers, "cube", kLutInvalidData },
        { "nan", notANumber, "cube", kLutInvalidData },
        { "inf", infinite, "cube", kLutInvalidData },
        { "trailing garbage", glued, "cube", kLutInvalidData },
        { "unknown domain", badDomain, "cube", kLutInvalidData },
        { "short domain", shortDomain, "cube", kLutInvalidData },
        { "overlong line", longLine, "cube", kLutInvalidData },
        { "binary", binary, "cube", kLutInvalidData },
        { "size text", "LUT_3D_SIZE sixteen\n", "cube", kLutUnsupported },
        { "unknown extension", cube(2), "png", kLutUnsupported },
        { "no extension", cube(2), "", kLutUnsupported },
        { "dat without size", datBody(2), "dat", kLutUnsupported },
        { "dat size 17", "3DLUTSIZE 17\n" + datBody(2), "dat", kLutUnsupported },
        { "dat truncated", "3DLUTSIZE 3\n" + datBody(2), "dat", kLutInvalidData },
        { "3dl", "0 64 128\n0 0 0\n", "3dl", kLutUnsupported },
        { "m3d without values", "in 8\nout 256\n0 0 0\n", "m3d", kLutInvalidData },
        { "m3d counts out of range", "in 8\nout 1\nvalues r g b\n", "m3d", kLutInvalidData },
        { "m3d blank data line", "in 8\nout 2\nvalues r g b\n\n" + datBody(2), "m3d", kLutInvalidData },
    };
    // In the table above, a size that can't be used, or an extension with no reader, gives
    // kLutUnsupported, and broken content mostly gives kLutInvalidData. "dat truncated" announces
    // 27 entries and has 8. An out count of 1 would make the m3d scale 1 / (out - 1) divide by
    // zero. The m3d body is complete, but the blank line among its data is refused, while dat
    // accepts one before its data.
    for (const auto& c : cases)
        EXPECT_EQ(read("bad.tbl", c.text, c.ext), c.result) << c.name;

    // A file that can't be opened and a null context are reported as invalid data, without a
    // crash.
    EXPECT_EQ(readPath(m_dir.filePath(QStringLiteral("missing.cube")), "cube"), kLutInvalidData);
    EXPECT_EQ(lut3d_init(nullptr, "cube"), kLutInvalidData);
}

TEST_F(Lut3DReader, DatBlueVariesFastest)
{
    Context ctx;
    EXPECT_EQ(read("a.dat", "# dat\n3DLUTSIZE 5\n\n" + datBody(5), "dat", &ctx), kLutOk);
    expectTable(ctx.get(), 5);
}

TEST_F(Lut3DReader, M3dScalesAndReordersChannels)
{
    Context ctx;
    // The k-th word names the number that channel k takes: red takes the
    // third number, green the first, blue the second. Each is scaled by
    // 1 / (out - 1).
    std::string text = "# m3d\nin 27\nout 1024\nvalues blue red green\n";
    char line[96];
    for (int r = 0; r < 3; ++r)
        for (int g = 0; g < 3; ++g)
            for (int b = 0; b < 3; ++b) {
                // Written in the order green, blue, red to match the values line. Entry (2, 0, 1)
                // is 0.51, 0.02, 0.28 and becomes "20.4600 286.4400 521.7300"; red takes the third
                // number, and 521.73 / 1023 gives 0.51 again. The 27 in the header is the entry
                // count, 3 per axis.
                std::snprintf(line, sizeof(line), "%.4f %.4f %.4f\n", valueOf(r, g, b, 1, 3) * 1023,
                    valueOf(r, g, b, 2, 3) * 1023, valueOf(r, g, b, 0, 3) * 1023);
                text += line;
            }
    EXPECT_EQ(read("a.m3d", text, "m3d", &ctx), kLutOk);
    ASSERT_EQ(ctx->size, 3);
    for (int r = 0; r < 3; ++r)
        for (int g = 0; g < 3; ++g)
            for (int b = 0; b < 3; ++b)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(ctx->table[r][g][b][k], valueOf(r, g, b, k, 3), 1e-4);
}

TEST_F(Lut3DReader, NumbersIgnoreTheProcessLocale)
{
    // The file is written with points before the locale changes.
    const std::string text = cube(3);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    // German writes decimals with a comma, so a reader that follows the locale would stop at the
    // point in "0.01". A failed call leaves the locale as it was, so skipping needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    Context ctx;
    const int res = read("locale.cube", text, "cube", &ctx);
    // Restored before the checks, so that a failing check can't leave the German locale to later
    // tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(res, kLutOk);
    expectTable(ctx.get(), 3);
}

} // namespace
