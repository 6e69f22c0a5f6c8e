/*
 * Checks the colour panel as a translator between stored parameters and controls. Most tests put a
 * stack into the panel with readParams and let fillParams write into another stack, which
 * separates what the panel carries from what was there before. Several run under two product
 * identifiers, because some rows exist in only one of the builds. The fixture makes looks with
 * predictable identifiers and owns them, and the picture tests compare the icons with the resource
 * files by their pixels.
 */
#include "ColorWidget.h"

#include <cmath>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Environment.h"
#include "Look.h"
#include "LookGroup.h"
#include "PanelsTestHelpers.h"
#include "ParamHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"
#include "TreeComboBox.h"
#include "VisualComboBox.h"

namespace {

using PanelsTest::child;
using PanelsTest::Stack;

// Holds sums over all pixels and not averages. That is enough here, as only ratios between
// channels of one picture are compared, and the number of pixels cancels out of those.
struct Means {
    double r = 0, g = 0, b = 0;
};

Means means(const QImage& image)
{
    Means m;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            m.r += qRed(c);
            m.g += qGreen(c);
            m.b += qBlue(c);
        }
    return m;
}

// A resource that does not exist gives a null image and no error, so callers notice it by its size
// or in the comparison.
QImage picture(const char* set, const char* name, bool active = false, bool doubleSize = false)
{
    return QImage(ColorWidget::picturePath(QLatin1String(set), QLatin1String(name), active, doubleSize));
}

const char kProduct[] = "Lumvane Photo";
const char kEdition[] = "Vexmoor Deskline v3";

// Pads the number with zeros to 32 hexadecimal digits, the length of a whole identifier: 0x102
// becomes 29 zeros followed by 102.
QString guidText(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

VXM_GUID guid(int n)
{
    return guidFromString(guidText(n).toStdString());
}

// Tests call build themselves, some of them repeatedly, so SetUp makes no panel. The groups of
// each build stay in the list until the end of the test.
class ColorWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Panels Test"), QStringLiteral("1"));
        QSettings().clear();
    }
    // The panel goes first, since its pickers were given the look groups that are deleted right
    // after it.
    void TearDown() override
    {
        panel.reset();
        qDeleteAll(groups);
    }
    // A group of count looks with GUIDs first, first + 1, ...
    LookGroup* group(const char* name, int first, int count)
    {
        auto* g = new LookGroup(QLatin1String(name), nullptr);
        for (int i = 0; i < count; ++i) {
            auto* look = new Look;
            look->setNames({ { QStringLiteral("user"), QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i) } });
            look->setGuid(guidText(first + i));
            g->appendLook(look);
        }
        groups.append(g);
        return g;
    }
    void build(const char* productId, bool withLooks = true)
    {
        // The identifier has to be in place before the panel is constructed, because the two
        // builds differ in which rows they show.
        Environment::setProductId(productId);
        panel.reset(new ColorWidget);
        // Without looks the setters are not called at all, which is a different state from calling
        // them with empty lists; RowsWithoutLooksKeepTheStacksLooks covers both.
        if (withLooks) {
            // Every tree has its own range of identifiers, sky 0x100 to 0x102 and input 0x400 to
            // 0x401 for instance, so a look that lands in the wrong slot is noticed.
            panel->setBuiltinLooksSky({ group("Sky", 0x100, 3) });
            panel->setBuiltinLooksFoliage({ group("Green", 0x200, 5) }, { group("Brown", 0x300, 5) });
            panel->setInputLooks({ group("Input", 0x400, 2) });
        }
    }
    template <typename T>
    T* get(const char* name)
    {
        return child<T>(panel.get(), name);
    }
    // Fills a copy, so the caller's stack keeps its values and can be used again for another
    // comparison.
    VXMParams filled(const Stack& stack)
    {
        Stack copy(stack);
        panel->fillParams(&copy.stack);
        return copy.p();
    }
    // The result starts from a default stack and not from the one read, so stored values can only
    // arrive in it by way of the controls.
    VXMParams roundTrip(const Stack& stack)
    {
        panel->readParams(&stack.stack);
        return filled(Stack());
    }

    QList<LookGroup*> groups;
    std::unique_ptr<ColorWidget> panel;
};

TEST_F(ColorWidgetTest, ScalingOfColourRestoreAndTint)
{
    // Both builds have to scale alike, so the same numbers are expected under either identifier.
    for (const char* id : { kProduct, kEdition }) {
        SCOPED_TRACE(id);
        build(id);
        const bool product = Environment::isLumvane();
        // Stored TCC, shown position.
        for (const auto& c : { std::make_pair(-1, 0), std::make_pair(199, 200), std::make_pair(40, 41) }) {
            Stack stack;
            stack.p().TCCOn = true;
            stack.p().iTCC = c.first;
            panel->readParams(&stack.stack);
            EXPECT_EQ(get<SpinBoxWrapper>("vibrancySpinBox")->value(), c.second);
            EXPECT_EQ(filled(Stack()).iTCC, c.first);
        }
        // Stored tint scale, shown position, written back.
        const struct {
            float scale;
            int shown;
            float written;
        } tints[] = { { 1.5f, 100, 1.5f }, { 0.375f, 25, 0.375f }, { 0.75f, 50, 0.75f }, { 0.5f, 33, 0.495f } };
        // A scale of 1.5 is position 100, one step being 0.015. The scale 0.5 falls at 33.3, is
        // shown as 33 and comes back as 33 x 0.015 = 0.495, so a value between two positions moves
        // slightly when it is written.
        for (const auto& t : tints) {
            SCOPED_TRACE(t.scale);
            Stack stack;
            stack.p().tintOn = true;
            stack.p().fTintScale = t.scale;
            const VXMParams p = roundTrip(stack);
            EXPECT_EQ(get<SpinBoxWrapper>("tintCorrectionSpinBox")->value(), t.shown);
            EXPECT_FLOAT_EQ(p.fTintScale, t.written);
        }
        // tintMethod shown as a caption; out of range reads and writes as 1.
        const struct {
            int method;
            const char* caption;
            int written;
        } methods[] = { { 0, "Stronger", 0 }, { 2, "Minimum", 2 }, { 7, "Default", 1 }, { 3, "Maximum", 3 } };
        // The caption and not the row index is compared, so the order of the entries in the box is
        // left open.
        for (const auto& m : methods) {
            Stack stack;
            stack.p().tintOn = true;
            stack.p().tintMethod = m.method;
            const VXMParams p = roundTrip(stack);
            EXPECT_EQ(get<QComboBox>("comboBoxTint")->currentText(), QLatin1String(m.caption));
            EXPECT_EQ(p.tintMethod, m.written);
        }
        // Fidelity mode 2 leaves the buttons; neither checked leaves DCF.
        Stack vivid;
        vivid.p().DCFOn = true;
        vivid.p().DCF = 1;
        panel->readParams(&vivid.stack);
        Stack odd = vivid;
        odd.p().DCF = 2;
        panel->readParams(&odd.stack);
        EXPECT_TRUE(get<QRadioButton>("vividButton")->isChecked());
        // The stack handed in says 2, so the 1 found afterwards was written because of the button
        // that stayed checked.
        EXPECT_EQ(filled(odd).DCF, 1);
        (void)product;
    }
}

// Follows the looks through three stacks: one with identifiers the pickers know, one with zero and
// unknown ones, and one with the sky row switched off. The second and third build on what the
// panel shows after the one before.
TEST_F(ColorWidgetTest, LookGuids)
{
    build(kEdition);
    auto* sky = get<VisualComboBox>("comboBoxSky");
    auto* green = get<VisualComboBox>("comboBoxFoliage");
    auto* brown = get<VisualComboBox>("comboBoxFoliageBrown");

    // Known GUIDs are shown and written back.
    Stack stack;
    stack.p().bBuiltinInLutSky = stack.p().bBuiltinInLutFoliage = true;
    stack.p().guidBuiltinInlutSky = guid(0x102);
    stack.p().guidBuiltinInlutFoliageGreen = guid(0x203);
    stack.p().guidBuiltinInlutFoliageBrown = guid(0x300);
    VXMParams p = roundTrip(stack);
    // 0x102 is the third sky look and so row 2. The green 0x203 is the fourth of its tree and
    // would be row 3, but the foliage pickers begin with a None row.
    EXPECT_EQ(sky->currentIndex(), 2);
    EXPECT_EQ(green->currentIndex(), 4) << "after the None row";
    EXPECT_EQ(p.guidBuiltinInlutSky, guid(0x102));
    EXPECT_EQ(p.guidBuiltinInlutFoliageGreen, guid(0x203));
    EXPECT_EQ(p.guidBuiltinInlutFoliageBrown, guid(0x300));

    // Zero sky or unknown GUIDs keep the selection; zero foliage shows None.
    Stack other = stack;
    other.p().guidBuiltinInlutSky = zeroGuid();
    other.p().guidBuiltinInlutFoliageGreen = zeroGuid();
    // No tree contains 0x999, so the brown picker stays where the first stack put it: row 1, the
    // first look after None.
    other.p().guidBuiltinInlutFoliageBrown = guid(0x999);
    p = roundTrip(other);
    EXPECT_EQ(sky->currentIndex(), 2);
    EXPECT_EQ(green->currentText(), QStringLiteral("None"));
    EXPECT_EQ(brown->currentIndex(), 1);
    EXPECT_EQ(p.guidBuiltinInlutFoliageGreen, zeroGuid()) << "None is the zero look";

    // A row switched off keeps its look and writes its strength.
    Stack off = stack;
    off.p().bBuiltinInLutSky = false;
    off.p().iBuiltinInLutSky = 12;
    panel->readParams(&off.stack);
    Stack target;
    // The target starts switched on and with an identifier of its own. The fill has to turn the
    // switch off and bring the strength of 12, but must leave 0x777 alone.
    target.p().bBuiltinInLutSky = true;
    target.p().guidBuiltinInlutSky = guid(0x777);
    p = filled(target);
    EXPECT_FALSE(p.bBuiltinInLutSky);
    EXPECT_EQ(p.iBuiltinInLutSky, 12);
    EXPECT_EQ(p.guidBuiltinInlutSky, guid(0x777));
}

// Only the product build shows the input filter. In the other build the row is hidden, and a fill
// must then leave the filter's switch, group, look and strength as the stack had them.
TEST_F(ColorWidgetTest, CorrectiveFilterBelongsToTheProductBuild)
{
    for (const char* id : { kProduct, kEdition }) {
        SCOPED_TRACE(id);
        build(id);
        const bool product = Environment::isLumvane();
        EXPECT_EQ(get<QCheckBox>("lutCheckBox")->isHidden(), !product);
        Stack stack;
        stack.p().binLUT = true;
        // The second of the two input looks, so a picker that merely stayed on its first row would
        // not pass.
        stack.p().inLUT = guid(0x401);
        stack.p().iInLUTstrength = 150;
        panel->readParams(&stack.stack);
        // Each value differs from the one that was read, so for every member it can be told
        // whether the panel wrote it or kept out of it.
        Stack target;
        target.p().binLUT = false;
        target.p().bGroupPreprocess = false;
        target.p().inLUT = guid(0x555);
        target.p().iInLUTstrength = 20;
        const VXMParams p = filled(target);
        EXPECT_EQ(p.binLUT, product);
        // A filter inside a group that is off would have no effect, so writing the filter also
        // raises its group.
        EXPECT_EQ(p.bGroupPreprocess, product);
        EXPECT_EQ(p.inLUT, product ? guid(0x401) : guid(0x555));
        EXPECT_EQ(p.iInLUTstrength, product ? 150 : 20);
    }
}

// Look rows whose pickers have no looks cannot be switched on; they say
// nothing about the image and keep its looks.
TEST_F(ColorWidgetTest, RowsWithoutLooksKeepTheStacksLooks)
{
    // The first round leaves the pickers as constructed, the second hands them lists without any
    // group. Both have to count as having no looks.
    for (bool filledEmpty : { false, true }) {
        SCOPED_TRACE(filledEmpty);
        build(kProduct, false);
        if (filledEmpty) {
            panel->setBuiltinLooksSky({});
            panel->setBuiltinLooksFoliage({}, {});
            panel->setInputLooks({});
        }
        Stack stack;
        stack.p().bBuiltinInLutSky = stack.p().bBuiltinInLutFoliage = stack.p().binLUT = true;
        stack.p().guidBuiltinInlutSky = guid(1);
        stack.p().guidBuiltinInlutFoliageGreen = guid(2);
        stack.p().guidBuiltinInlutFoliageBrown = guid(3);
        stack.p().inLUT = guid(4);
        stack.p().TCCOn = true;
        panel->readParams(&stack.stack);
        // An edit in a row that has nothing to do with looks. The fill it leads to must not switch
        // the looks off just because their rows cannot show them.
        get<QCheckBox>("vibrancyCheckBox")->setChecked(false);
        // Fills the stack that was read, unlike roundTrip, because the question is what survives
        // in it.
        const VXMParams p = filled(stack);
        EXPECT_TRUE(p.bBuiltinInLutSky);
        EXPECT_TRUE(p.bBuiltinInLutFoliage);
        EXPECT_TRUE(p.binLUT);
        EXPECT_EQ(p.guidBuiltinInlutSky, guid(1));
        EXPECT_EQ(p.guidBuiltinInlutFoliageGreen, guid(2));
        EXPECT_EQ(p.guidBuiltinInlutFoliageBrown, guid(3));
        EXPECT_EQ(p.inLUT, guid(4));
        EXPECT_FALSE(p.TCCOn) << "other edits are written";
    }
}

TEST_F(ColorWidgetTest, TintVerdictAndDeveloperRows)
{
    for (const char* id : { kProduct, kEdition }) {
        SCOPED_TRACE(id);
        build(id);
        const bool product = Environment::isLumvane();
        auto* box = get<QCheckBox>("tintCorrectionCheckBox");
        EXPECT_EQ(box->isHidden(), !product);
        Stack on;
        on.p().bGroupColor = true;
        panel->readParams(&on.stack);
        // The empty braces zero the structure, so the tint verdict is the only statement the
        // detector makes.
        VXMDetector detector{};
        for (bool tint : { false, true }) {
            detector.bTintDetected = tint;
            Stack stack;
            panel->postApply(&stack.stack, &detector);
            EXPECT_EQ(get<QLabel>("tintDetectionLabel")->text(),
                      tint ? QStringLiteral("Tint has been detected") : QStringLiteral("No tint detected."));
            // In the product build the box can be used only after a tint was found. In the other
            // build it stays enabled whatever the verdict, though it is hidden there.
            EXPECT_EQ(box->isEnabled(), !product || tint);
        }
    }
}

// The looks made by build are called "Sky 0", "Sky 1" and so on, which match no picture. What is
// shown can therefore depend only on the row.
TEST_F(ColorWidgetTest, PicturesAreFixedPerRow)
{
    build(kEdition);
    // The icon is kept as item data under Qt::UserRole and not as the decoration of the row.
    const auto pictureOf = [](QComboBox* combo, int row) {
        return combo->itemData(row, Qt::UserRole).value<QIcon>();
    };
    auto* sky = get<VisualComboBox>("comboBoxSky");
    ASSERT_EQ(sky->count(), 3);
    EXPECT_EQ(ColorWidget::picturePath(QStringLiteral("SKYENHANCE"), QStringLiteral("Royal"), true, true),
              QStringLiteral(":/Style/Images/VxM_UIDropdown_Images_SKYENHANCE_Royal__Active@2x.png"));
    EXPECT_EQ(ColorWidget::picturePath(QStringLiteral("GREENFOLIAGE"), QStringLiteral("MaxGreen"), false, false),
              QStringLiteral(":/Style/Images/VxM_UIDropdown_Images_GREENFOLIAGE_MaxGreen.png"));
    const char* const skyRows[] = { "Royal", "Cerulean", "Aquamarine" };
    for (int row = 0; row < 3; ++row) {
        const QIcon icon = pictureOf(sky, row);
        const QImage expected = picture("SKYENHANCE", skyRows[row]);
        // The pixmap is converted to the format of the file's image first, since images of
        // different formats can compare as unequal.
        EXPECT_EQ(icon.pixmap(expected.size(), QIcon::Normal).toImage().convertToFormat(expected.format()), expected)
            << row;
        // The hovered picture is a second pixmap in the same icon, held under the Active mode.
        const QImage hovered = picture("SKYENHANCE", skyRows[row], true);
        EXPECT_EQ(icon.pixmap(hovered.size(), QIcon::Active).toImage().convertToFormat(hovered.format()), hovered)
            << row;
    }
    auto* green = get<VisualComboBox>("comboBoxFoliage");
    EXPECT_FALSE(green->itemData(0, Qt::UserRole).isValid()) << "None has no picture";
    EXPECT_TRUE(green->itemData(1, Qt::UserRole).canConvert<QIcon>());
}

// Looks at the resource files themselves: each of the 16 pictures in both sizes, plain and
// hovered, and then a rough check that the colours suit the names.
TEST_F(ColorWidgetTest, EveryPictureExistsAndShowsItsLook)
{
    build(kEdition, false);
    const struct {
        const char* set;
        std::vector<const char*> names;
    } sets[] = {
        { "SKYENHANCE", { "Royal", "Cerulean", "Aquamarine", "NightEnhance", "NightSky", "Sunset" } },
        { "GREENFOLIAGE", { "MaxGreen", "Goldenrod", "Evergreen", "TropicalJungle", "ForestGreen" } },
        { "BROWNFOLIAGE", { "Mahogany", "BurntSienna", "Sepia", "Clay", "Autumn" } },
    };
    int count = 0;
    for (const auto& set : sets)
        for (const char* name : set.names)
            for (bool doubleSize : { false, true }) {
                SCOPED_TRACE(testing::Message() << set.set << " " << name << " " << doubleSize);
                const QImage plain = picture(set.set, name, false, doubleSize);
                const QImage active = picture(set.set, name, true, doubleSize);
                const QSize size = doubleSize ? QSize(300, 100) : QSize(150, 50);
                // A missing file loads as a null image of size 0 x 0 and fails here; two null
                // images would also fail the comparison for being different.
                EXPECT_EQ(plain.size(), size);
                EXPECT_EQ(active.size(), size);
                EXPECT_NE(plain, active) << "the hovered picture is framed";
                count += 2;
            }
    // 6 sky, 5 green and 5 brown names make 16, times two sizes and two states.
    EXPECT_EQ(count, 64);

    const Means sunset = means(picture("SKYENHANCE", "Sunset"));
    const Means cerulean = means(picture("SKYENHANCE", "Cerulean"));
    // Red over blue measures warmth and does not depend on how bright the picture is as a whole.
    EXPECT_GT(sunset.r / sunset.b, cerulean.r / cerulean.b) << "Sunset is warmer";
    const Means maxGreen = means(picture("GREENFOLIAGE", "MaxGreen"));
    const Means forest = means(picture("GREENFOLIAGE", "ForestGreen"));
    // Green is set against the other two channels together, so a picture that is merely lighter
    // does not count as greener.
    EXPECT_GT(maxGreen.g / (maxGreen.r + maxGreen.b), forest.g / (forest.r + forest.b)) << "MaxGreen is greener";
}

TEST_F(ColorWidgetTest, ResetShowsDefaultsKeepsTheSwitchAndAnnounces)
{
    build(kProduct);
    Stack stack;
    stack.p().bGroupColor = true;
    stack.p().iFidelity = 3;
    panel->readParams(&stack.stack);
    QSignalSpy changed(panel.get(), SIGNAL(changed(bool)));
    // The slot is called directly, so the test does not depend on the button being visible or
    // enabled.
    panel->on_resetParamsButton_clicked();
    EXPECT_TRUE(get<QRadioButton>("colorRadioButton")->isChecked());
    // The expected strength is read from a newly made stack, so it follows the defaults if they
    // change.
    EXPECT_EQ(get<SpinBoxWrapper>("fidelitySpinBox")->value(), QVXMParams(4).params[0].iFidelity);
    ASSERT_GE(changed.count(), 1);
    // A reset is a finished change and not a drag in progress, so the last announcement has to
    // carry false.
    EXPECT_FALSE(changed.last().at(0).toBool());
}

} // namespace
