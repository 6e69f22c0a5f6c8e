// Preset icons: initials, SVG documents, built-in SVG resources and the
// preset's cache.
#include "Preset.h"
#include "PresetIconGenerator.h"
#include "PresetSvgIconGenerator.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The colour that white takes in the On state when no other is given. Pixels are compared with it
// exactly.
const QColor kHighlight(0x46, 0xD2, 0xF2);

// The fill goes into the document letter for letter, so "#FFFFFF" and "#ffffff" give different
// documents. The square covers the whole picture, so a test may sample a pixel anywhere.
QByteArray squareSvg(const char* fill)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
                      "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"")
        + fill + "\"/></svg>";
}

// Uses the first size the icon offers for the state, so nothing is scaled, and converts to one
// format so that images compare equal by content. An icon without a picture for the state gives a
// null image.
QImage picture(const QIcon& icon, QIcon::State state)
{
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, state);
    if (sizes.isEmpty())
        return QImage();
    return icon.pixmap(sizes.first(), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The match is exact, alpha included, so half-covered pixels at the edge of a letter do not count.
bool hasPixel(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color.rgba())
                return true;
    return false;
}

// An image without pixels passes as well, since the loops find nothing that speaks against it.
bool fullyTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// With an empty list of representations the icon comes from the initials of the name, "P" for the
// default one.
QSharedPointer<Preset> presetWithIcons(const QList<IconRepresentation>& icons, const QString& name = "Portrait")
{
    auto preset = QSharedPointer<Preset>::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setIconRepresentations(icons);
    return preset;
}

// The data of a "builtIn" representation is the UTF-8 path of the file, not its content.
IconRepresentation builtIn(const QString& path)
{
    return { QStringLiteral("builtIn"), path.toUtf8() };
}

} // namespace

TEST(PresetIcon, InitialsOfTheFirstThreeWords)
{
    struct Case {
        const char* name;
        const char* sameAs; // a name drawn with the same letters
    };
    // Letters cannot be read back from a picture, so each name is compared with one that spells
    // out its initials. The second case shows the limit of three words, the last one that extra
    // spaces make no words.
    const Case cases[] = {
        { "portrait studio light", "P S L" },
        { "one two three four five", "O T T" },
        { "portrait", "P" },
        { "  spaced   out  ", "S O" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = PresetIconGenerator(c.name, QSize()).icon();
        const QIcon expected = PresetIconGenerator(c.sameAs, QSize()).icon();
        const QImage off = picture(icon, QIcon::Off);
        // Two null images would compare equal, so a picture must exist before the comparisons mean
        // anything.
        ASSERT_FALSE(off.isNull());
        EXPECT_EQ(off, picture(expected, QIcon::Off));
        EXPECT_EQ(picture(icon, QIcon::On), picture(expected, QIcon::On));
        EXPECT_FALSE(fullyTransparent(off));
    }
    // Letters differ from their lower-case forms and from other letters.
    EXPECT_NE(picture(PresetIconGenerator("portrait", QSize()).icon(), QIcon::Off),
        picture(PresetIconGenerator("Q", QSize()).icon(), QIcon::Off));

    // A name without words has no initials, and its pictures show nothing in either state.
    for (const char* blank : { "", "   " }) {
        const QIcon icon = PresetIconGenerator(blank, QSize()).icon();
        EXPECT_TRUE(fullyTransparent(picture(icon, QIcon::Off)));
        EXPECT_TRUE(fullyTransparent(picture(icon, QIcon::On)));
    }
}

TEST(PresetIcon, StatesAndSizes)
{
    const QSharedPointer<Preset> preset = presetWithIcons({});
    const QIcon initials = preset->icon();
    EXPECT_EQ(initials.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({ QSize(32, 32) }));
    EXPECT_EQ(initials.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>({ QSize(32, 32) }));
    // The letters are white when off and take the highlight colour when on. Looking for one exact
    // pixel avoids depending on the font's shapes.
    EXPECT_TRUE(hasPixel(picture(initials, QIcon::Off), Qt::white));
    EXPECT_FALSE(hasPixel(picture(initials, QIcon::Off), kHighlight));
    EXPECT_TRUE(hasPixel(picture(initials, QIcon::On), kHighlight));

    const QIcon svg = presetWithIcons({ { "svg", squareSvg("#FFFFFF") } })->icon();
    EXPECT_EQ(svg.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({ QSize(64, 64) }));
    EXPECT_EQ(picture(svg, QIcon::Off).pixel(10, 10), QColor(Qt::white).rgba());
    EXPECT_EQ(picture(svg, QIcon::On).pixel(10, 10), kHighlight.rgba());

    // Only the upper-case form of white is recoloured.
    const QIcon lower = presetWithIcons({ { "svg", squareSvg("#ffffff") } })->icon();
    EXPECT_EQ(picture(lower, QIcon::On).pixel(10, 10), QColor(Qt::white).rgba());

    // A colour given to generateIcon; sizes given to the generators.
    EXPECT_EQ(picture(presetWithIcons({ { "svg", squareSvg("#FFFFFF") } })->generateIcon("#ff0000"), QIcon::On)
                  .pixel(1, 1),
        QColor(Qt::red).rgba());
    // Given sizes are used as they are, here even one that is not square.
    EXPECT_EQ(PresetIconGenerator("A", QSize(20, 10)).icon().availableSizes().first(), QSize(20, 10));
    EXPECT_EQ(PresetSvgIconGenerator(squareSvg("red"), QSize(16, 16)).icon().availableSizes().first(), QSize(16, 16));
}

TEST(PresetIcon, RepresentationChoice)
{
    const QString resource = QStringLiteral(":/preset-icons/white-square.svg");
    // Stops here if the resource is not built in, since the checks below would otherwise fail for
    // an unrelated reason.
    ASSERT_TRUE(QFile::exists(resource));

    // "svg" wins over "builtIn" wherever it stands.
    const QIcon both = presetWithIcons({ builtIn(resource), { "svg", squareSvg("#000000") } })->icon();
    // Black can come from the "svg" entry alone, because the built-in file is a white square.
    EXPECT_EQ(picture(both, QIcon::Off).pixel(5, 5), QColor(Qt::black).rgba());

    // A built-in resource, with and without a zero byte after the path.
    for (const QByteArray& data : { resource.toUtf8(), resource.toUtf8() + QByteArray("\0junk", 5) }) {
        // The path ends at the first zero byte. The explicit length 5 keeps that byte in the
        // literal, where a plain C string would end before it.
        const QIcon icon = presetWithIcons({ { "builtIn", data } })->icon();
        // The size tells the sources apart: 64 by 64 comes from the SVG, 32 by 32 would be the
        // initials.
        EXPECT_EQ(icon.availableSizes().first(), QSize(64, 64));
        EXPECT_EQ(picture(icon, QIcon::On).pixel(5, 5), kHighlight.rgba());
    }

    // Format names are exact: these fall back to the initials.
    const QIcon other = presetWithIcons({ { "SVG", squareSvg("#FFFFFF") }, { "png", "x" } })->icon();
    EXPECT_EQ(other.availableSizes().first(), QSize(32, 32));

    // An empty SVG gives no icon and no initials; tried again next time.
    const QSharedPointer<Preset> empty = presetWithIcons({ { "svg", QByteArray() } });
    // A null icon is not kept as the cached one, so the next call draws the initials without a
    // clearIcon in between.
    EXPECT_TRUE(empty->icon().isNull());
    empty->setIconRepresentations({});
    EXPECT_FALSE(empty->icon().isNull());

    // A document that does not parse: two transparent pictures.
    const QIcon broken = presetWithIcons({ { "svg", "<svg" } })->icon();
    // Unlike empty data, which gives a null icon, a broken document still yields an icon, with
    // nothing visible in it.
    EXPECT_TRUE(fullyTransparent(picture(broken, QIcon::Off)));
    EXPECT_TRUE(fullyTransparent(picture(broken, QIcon::On)));
}

// A preset from a folder or an import names the file of its "builtIn" icon;
// only the program's own resources are read.
TEST(PresetIcon, BuiltInPathsOnlyFromResources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath("icon.svg");
    {
        // The inner scope closes the file, so its content is on disk before it is asked for. It is
        // a valid SVG, which leaves the path as the reason for the refusal.
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(squareSvg("#FFFFFF"));
    }
    const QString refused[] = {
        outside,
        QStringLiteral("file://") + outside,
        QStringLiteral(":/preset-icons"), // a folder
        QStringLiteral(":/preset-icons/missing.svg"),
        QStringLiteral(":/preset-icons/oversized.svg"), // larger than the cap
        QString(),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        // A refused path gives no icon at all; the preset does not turn to its initials.
        EXPECT_TRUE(presetWithIcons({ builtIn(path) })->icon().isNull());
        // Asks the generator directly as well: its document stays empty, so nothing was loaded
        // from the path.
        EXPECT_TRUE(PresetSvgIconGenerator(path, QSize()).file().isEmpty());
    }
    // Checks the test data: the resource must exist and exceed the cap, or its entry in the list
    // would be refused for another reason. The next line is the counterpart, a path that is
    // accepted.
    EXPECT_GT(QFile(":/preset-icons/oversized.svg").size(), PresetSvgIconGenerator::kMaxFileBytes);
    EXPECT_FALSE(PresetSvgIconGenerator(QStringLiteral(":/preset-icons/white-square.svg"), QSize()).file().isEmpty());
}

TEST(PresetIcon, Caches)
{
    // A generator draws once.
    PresetIconGenerator generator("Alpha", QSize());
    const QImage first = picture(generator.icon(), QIcon::Off);
    // Changes after the first icon() call have no effect, as the generator returns the icon it has
    // already drawn.
    generator.setName("Beta");
    generator.setSize(QSize(8, 8));
    EXPECT_EQ(picture(generator.icon(), QIcon::Off), first);

    PresetSvgIconGenerator svg(squareSvg("#FFFFFF"), QSize());
    const QImage white = picture(svg.icon(), QIcon::Off);
    // The same holds for SVG: a new document does not replace the drawn icon.
    svg.setFile(squareSvg("#000000"));
    EXPECT_EQ(picture(svg.icon(), QIcon::Off), white);
    EXPECT_TRUE(PresetSvgIconGenerator(QByteArray(), QSize()).icon().isNull());

    // The preset keeps its icon until cleared.
    const QSharedPointer<Preset> preset = presetWithIcons({}, "Alpha");
    // Equal cache keys mean that the same icon was handed out again, which comparing pixels could
    // not prove.
    const qint64 key = preset->icon().cacheKey();
    preset->setName("Beta", "en");
    EXPECT_EQ(preset->icon().cacheKey(), key);
    // A new name does not refresh the icon by itself. After clearing, the next call draws "B"
    // instead of "A", hence a new key and another picture.
    preset->clearIcon();
    EXPECT_NE(preset->icon().cacheKey(), key);
    EXPECT_NE(picture(preset->icon(), QIcon::Off), picture(PresetIconGenerator("Alpha", QSize()).icon(), QIcon::Off));

    // generateIcon leaves the cache alone; copyValues carries it.
    const QIcon fresh = preset->generateIcon(QString());
    // The icon generated on request has its own key, while a copied preset shares the key of its
    // source and so did not draw again.
    EXPECT_NE(fresh.cacheKey(), preset->icon().cacheKey());
    auto copy = QSharedPointer<Preset>::create();
    copy->copyValues(preset);
    EXPECT_EQ(copy->icon().cacheKey(), preset->icon().cacheKey());

    // Without generation nothing is drawn.
    auto plain = QSharedPointer<Preset>::create();
    plain->setAutoGenerateIcon(false);
    EXPECT_TRUE(plain->icon().isNull());
}

TEST(PresetIcon, RepresentationFor)
{
    const QSharedPointer<Preset> preset
        = presetWithIcons({ { "png", "first" }, { "svg", "doc" }, { "png", "second" } });
    // The first entry of a format wins when it occurs twice.
    EXPECT_EQ(preset->representationFor("png").data, QByteArray("first"));
    EXPECT_EQ(preset->representationFor("svg").data, QByteArray("doc"));
    // Formats are matched with their case. A miss returns a representation whose members are null
    // rather than merely empty.
    const IconRepresentation none = preset->representationFor("Png");
    EXPECT_TRUE(none.format.isNull());
    EXPECT_TRUE(none.data.isNull());
}

TEST(PresetIcon, SvgIconsDrawNoOutsideFiles)
{
    // A red picture on disk and the same picture inline.
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(file));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to derive the format from, so it is named here.
    red.save(&buffer, "PNG");

    // The image element fills the whole drawing, so the centre pixel tells whether the picture was
    // loaded.
    const auto withImage = [](const QByteArray& href) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"64\" height=\"64\"><image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"")
            + href + "\"/></svg>";
    };
    // The picture on disk is referred to first as a file URL and then as a bare path, and both
    // must stay blank.
    const QImage linked
        = picture(PresetSvgIconGenerator(withImage(QUrl::fromLocalFile(file).toEncoded()), QSize()).icon(), QIcon::Off);
    const QImage plain = picture(PresetSvgIconGenerator(withImage(file.toUtf8()), QSize()).icon(), QIcon::Off);
    const QImage inlined
        = picture(PresetSvgIconGenerator(withImage("data:image/png;base64," + png.toBase64()), QSize()).icon(),
            QIcon::Off);
    EXPECT_EQ(qAlpha(linked.pixel(32, 32)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(32, 32)), 0);
    // The control case: inline data is drawn, so the blank results above come from the kind of
    // reference and not from image elements as such.
    EXPECT_EQ(inlined.pixel(32, 32), QColor(Qt::red).rgba());
}
