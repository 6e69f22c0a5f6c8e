// The presets panel in a real window on a virtual X server, checked in
// true screenshots: the thumbnail grid (two columns of 132-pixel tiles, the
// selected tile's outline, a collapsed group showing only its title) and
// the list with the trash icon on the hovered row. Each state is also
// compared with its golden image in data/ (tolerance below); regenerate
// them with LUMVANE_REGENERATE_GOLDEN=1 ctest -R browsers_window_test.

#include "Environment.h"
#include "Preset.h"
#include "PresetDelegate.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"
#include "PresetThumbnailCategoryView.h"
#include "PresetWidget.h"
#include "ThumbnailGroup.h"
#include "ThumbnailWidget.h"
#include "ScreenShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

const int kTolerance = 12;
// A golden matches when at most this share of pixels differs by more than
// kGoldenChannel in a channel (antialiasing and font hinting).
const double kGoldenShare = 0.01;
const int kGoldenChannel = 24;

bool near(QRgb a, QColor b, int tolerance = kTolerance)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

void compareWithGolden(const QImage& shot, const char* name)
{
    const QString path = QStringLiteral(LUMVANE_BROWSERS_TEST_DATA "/") + QLatin1String(name);
    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        shot.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QLatin1Char('/') + QLatin1String(name));
    if (qEnvironmentVariableIsSet("LUMVANE_REGENERATE_GOLDEN")) {
        ASSERT_TRUE(shot.save(path));
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << path.toStdString();
    ASSERT_EQ(golden.size(), shot.size()) << name;
    qint64 differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!near(shot.pixel(x, y), QColor(golden.pixel(x, y)), kGoldenChannel))
                ++differing;
    EXPECT_LE(double(differing) / (shot.width() * shot.height()), kGoldenShare) << name;
}

// The thumbnails: flat colours made here, 4:3.
QImage flat(QColor colour)
{
    QImage image(264, 198, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

PresetPtr makePreset(const QString& name, int uid)
{
    auto preset = PresetPtr::create();
    preset->setName(name, QStringLiteral("en"));
    preset->setUid(uid);
    preset->params(0)->iOutLUTstrength = uid;
    return preset;
}

const QColor kColours[] = { QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 80, 200), QColor(200, 200, 40) };

class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        PresetTest::useTestSettings();
        PresetTest::useProduct(PresetTest::kProductBuild);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QSettings().setValue("PresetPanelView", 0);
        QSettings().setValue("ShowPresetsPanel", true);

        QList<PresetGroup*> groups;
        int uid = 10;
        for (const char* name : { "Portraits", "Landscapes", "Travel" }) {
            auto* group = new PresetGroup(QString::fromLatin1(name));
            for (int i = 0; i < 3; ++i)
                group->appendPreset(makePreset(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i + 1), ++uid));
            groups << group;
        }
        catalogue.setPresetGroups(groups);
        panel = std::make_unique<PresetWidget>();
        panel->setPresetManager(&catalogue);
        panel->resize(338, 640);
        panel->move(0, 0);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // After the groups are opened: opening a group puts its tiles back to
    // loading.
    void deliverThumbnails()
    {
        int n = 0;
        for (PresetGroup* group : catalogue.groups())
            for (const PresetPtr& preset : group->presets())
                if (group->name(QString()) != Environment::FavoritesName())
                    panel->presetModel()->setThumbnailForPreset(preset, flat(kColours[n++ % 4]), false);
    }

    void TearDown() override
    {
        panel.reset();
        QSettings().clear();
    }

    PresetThumbnailCategoryView* grid() const
    {
        return panel->findChild<PresetThumbnailCategoryView*>("thumbnailCategoryView");
    }
    ThumbnailWidget* tile(const PresetPtr& p) const { return grid()->thumbnailWidget(panel->presetModel()->indexFor(p)); }
    QRect inPanel(QWidget* w) const { return QRect(w->mapTo(panel.get(), QPoint(0, 0)), w->size()); }

    PresetManager catalogue;
    std::unique_ptr<PresetWidget> panel;
};

} // namespace

TEST_F(PanelWindow, ThumbnailGrid)
{
    PresetGroup* portraits = catalogue.groups().at(0);
    portraits->expand();
    const PresetPtr first = portraits->presets().at(0);
    const PresetPtr second = portraits->presets().at(1);
    panel->setCurrentPreset(second);
    panel->presetFavorited(first, true); // the favourites group now stands first
    portraits->expand();
    deliverThumbnails();
    const QImage shot = screenshot(panel.get());

    // Two columns of 132-pixel tiles, filled row by row.
    const QRect a = inPanel(tile(first));
    const QRect b = inPanel(tile(second));
    EXPECT_EQ(a.top(), b.top());
    EXPECT_GE(b.left(), a.left() + 132 + 8);
    const int y = a.top() + 50;
    int run = 0;
    for (int x = a.left(); x < a.left() + 140; ++x)
        run += near(shot.pixel(x, y), kColours[0]) ? 1 : 0;
    EXPECT_NEAR(run, 132, 2) << "the thumbnail fills the tile's width";

    // The selected tile's outline is #e6932e, the others' transparent.
    EXPECT_TRUE(near(shot.pixel(b.left() + 1, y), QColor("#e6932e")));
    EXPECT_TRUE(near(shot.pixel(a.left() + 1, y), kColours[0]));
    const QRect third = inPanel(tile(portraits->presets().at(2)));
    EXPECT_TRUE(near(shot.pixel(third.left() + 1, third.top() + 50), kColours[2]));
    EXPECT_TRUE(tile(first)->isStarred());

    // A collapsed group shows its title only.
    ThumbnailGroup* landscapes = grid()->groupWidget(panel->presetModel()->findGroup("Landscapes"));
    EXPECT_LT(landscapes->height(), 40);
    EXPECT_FALSE(tile(catalogue.groups().at(2)->presets().at(0))->isVisible());
    compareWithGolden(shot, "panel-grid.png");
}

TEST_F(PanelWindow, ListWithTheTrashIconOnTheHoveredRow)
{
    panel->findChild<QPushButton*>("listViewButton")->click();
    auto* list = panel->findChild<QTreeView*>("presetTextView");
    list->expand(panel->presetModel()->findGroup("Portraits"));
    const QModelIndex hovered = panel->presetModel()->indexFor(catalogue.groups().at(0)->presets().at(1));
    const QModelIndex other = panel->presetModel()->indexFor(catalogue.groups().at(0)->presets().at(2));
    QApplication::processEvents();
    const QRect row = list->visualRect(hovered);
    QTest::mouseMove(list->viewport(), row.center());
    QTest::mouseMove(list->viewport(), row.center() + QPoint(1, 0));
    const QImage shot = screenshot(panel.get());

    // Pixels of the icon rectangle unlike the row's background left of it.
    auto iconInk = [&](const QModelIndex& index) {
        const QRect icon = PresetDelegate::iconRect(list->visualRect(index)).toAlignedRect();
        const QPoint offset = list->viewport()->mapTo(panel.get(), QPoint(0, 0));
        int ink = 0;
        for (int yy = icon.top(); yy <= icon.bottom(); ++yy) {
            const QColor background(shot.pixel(offset + QPoint(icon.left() - 2, yy)));
            for (int xx = icon.left(); xx <= icon.right(); ++xx)
                ink += near(shot.pixel(offset + QPoint(xx, yy)), background, 30) ? 0 : 1;
        }
        return ink;
    };
    EXPECT_GT(iconInk(hovered), 10) << "the trash icon on the hovered row";
    EXPECT_EQ(iconInk(other), 0);
    compareWithGolden(shot, "panel-list-hover.png");
}
