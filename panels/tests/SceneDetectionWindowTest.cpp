// The AI preset panel with the built-in scene groups in a real window on a
// private virtual display: the list and the thumbnail grid, expanded and
// collapsed, grabbed from the screen and written for a person to look at
// (into LUMVANE_SCREENSHOT_DIR when set, else the build's
// test-artifacts/scene_detection folder).

#include "SceneDetectionWidget.h"

#include "BuiltInPresets.h"
#include "CategoryBroadcaster.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetModel.h"
#include "PresetGroup.h"
#include "PresetManager.h"
#include "SDEngineHolderBase.h"
#include "ThumbnailWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes the panel believe a scene detection engine is loaded with its model in place, so the
// detect button and the rest of the panel can be shown without one. The engine pointer is just the
// address of a private int: it is good for a null check and must never be dereferenced.
class LoadedHolder : public SDEngineHolderBase {
public:
    LoadedHolder() { m_sdEngine = reinterpret_cast<IVXMAIEngine*>(&m_engine); }
    int loadSDEngine(int uid) override { return uid; }
    bool hasModelForSDuid(int) override { return true; }

private:
    int m_engine = 0;
};

// The environment variable wins over the folder compiled in; an empty variable counts as unset.
// The folder is created on each call, which succeeds as well when it already exists.
QString screenshotDir()
{
    const QByteArray dir = qgetenv("LUMVANE_SCREENSHOT_DIR");
    const QString path = dir.isEmpty() ? QStringLiteral(LUMVANE_SCENE_SCREENSHOTS) : QString::fromLocal8Bit(dir);
    QDir().mkpath(path);
    return path;
}

QImage grab(QWidget* widget, const QString& name)
{
    // The grab reads the screen and not the widget, so the last change has to be painted and shown
    // before it is taken.
    QTest::qWait(100);
    QApplication::processEvents();
    // Window 0 means the whole screen, so the rectangle must be in global coordinates, and
    // anything lying over the widget would be in the shot too.
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // A failed save is reported but does not stop the test; the image is still returned for the
    // comparisons.
    EXPECT_TRUE(shot.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    return shot;
}

// Rows of the shot that hold anything but the background colour.
int busyRows(const QImage& shot)
{
    // The bottom right pixel serves as the background, so the count means something only while no
    // content reaches that corner.
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
    int rows = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != background) {
                // One differing pixel is enough, and leaving the inner loop keeps a row from being
                // counted twice.
                ++rows;
                break;
            }
    return rows;
}

TEST(SceneDetectionWindow, BuiltInSceneGroupsInBothViewsExpandedAndCollapsed)
{
    // A default-built QSettings finds its store through the application's names, so they are set
    // before the clear that drops view and fold states of earlier runs.
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Scene Window Test"), QStringLiteral("1"));
    Environment::setProductId("Lumvane Photo");
    QSettings().clear();
    LoadedHolder holder;
    Environment::setSDEngineHolder(&holder);

    PresetManager manager;
    QList<PresetGroup*> groups;
    for (const QString& path : BuiltInPresets::sceneFiles())
        groups << PresetFile::fromFile(path, true, true).groups();
    // Has to stop the test on failure, because groups.first() below needs a filled list.
    ASSERT_EQ(groups.size(), 3);
    manager.setPresetGroups(groups);
    manager.setCategoryPresetGroup(groups.first());

    // On a dark window, as in the editor, where the tiles' white names show.
    auto window = std::make_unique<QWidget>();
    window->setStyleSheet(QStringLiteral("QWidget#window { background: #26282d; } "
                                         "QTreeView { color: #dddddd; background: #26282d; }"));
    window->setObjectName(QStringLiteral("window"));
    // The window owns the panel, so resetting the window at the end deletes the panel as well.
    auto* panel = new SceneDetectionWidget(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // The starter does nothing, so no rendering replaces the coloured tiles set further down.
    panel->setThumbnailStarter([](const QString&, QVXMPlatform*) {});
    panel->setPresetManager(&manager);
    panel->refreshExpandedState();
    window->setWindowFlag(Qt::FramelessWindowHint);
    window->resize(320, 560);
    window->move(20, 20);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CategoryBroadcaster::instance()->setCurrentImagePresets(
        groups.first()->presets().value(0), groups.first()->presets().value(0));
    panel->setCurrentPreset(groups.first()->presets().value(0));

    // Made-up thumbnails in place of rendered ones: one hue per preset.
    const QList<QSharedPointer<Preset>> shown = groups.first()->visiblePresets();
    for (int i = 0; i < shown.size(); ++i) {
        QImage thumbnail(132, 88, QImage::Format_RGB32);
        // Steps of 37 degrees keep neighbours apart: preset 1 gets hue 37, preset 9 gets 333,
        // preset 10 wraps from 370 to 10.
        thumbnail.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
        panel->presetModel()->setThumbnailForPreset(shown[i], thumbnail, false);
    }

    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("groupComboBox"));
    EXPECT_EQ(combo->count(), 3);
    auto* list = panel->findChild<QTreeView*>(QStringLiteral("presetTextView"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->rowCount(), groups.first()->visiblePresets().size());
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("sdDetectButton"))->isVisible());
    const QImage listShot = grab(window.get(), QStringLiteral("scene_panel_list_expanded"));

    panel->findChild<QPushButton*>(QStringLiteral("thumbnailViewButton"))->click();
    EXPECT_FALSE(list->isVisible());
    int visibleTiles = 0;
    // The grid may keep tiles that are not shown, so the visible ones are counted and not the
    // children.
    for (ThumbnailWidget* tile : panel->findChildren<ThumbnailWidget*>())
        visibleTiles += tile->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleTiles, groups.first()->visiblePresets().size());
    const QImage gridShot = grab(window.get(), QStringLiteral("scene_panel_grid_expanded"));
    // Equal images would mean the click on the view button changed nothing on screen.
    EXPECT_NE(listShot, gridShot);

    auto* show = panel->findChild<QToolButton*>(QStringLiteral("showButton"));
    // Folded in the grid view; the switch to the list below then happens while the body is hidden
    // and must not open it again.
    show->click();
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("frame_2"))->isVisible());
    const QImage collapsedGrid = grab(window.get(), QStringLiteral("scene_panel_grid_collapsed"));
    panel->findChild<QPushButton*>(QStringLiteral("listViewButton"))->click();
    const QImage collapsedList = grab(window.get(), QStringLiteral("scene_panel_list_collapsed"));
    EXPECT_LT(busyRows(collapsedList), busyRows(listShot)) << "only the title row stays";
    EXPECT_LT(busyRows(collapsedGrid), busyRows(gridShot));

    // The window and its panel go first, while the manager and the holder they were given still
    // exist; then the holder's address is withdrawn before it leaves scope.
    window.reset();
    Environment::setSDEngineHolder(nullptr);
}

} // namespace
