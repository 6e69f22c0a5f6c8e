// The presets panel over the built-in presets with thumbnails of a
// photograph rendered by the thumbnail processor on the real engine host
// and our correction core: a click on a tile asks once for its preset, and
// once the image carries it, setCurrentPreset asks for nothing more.
#include "PresetWidget.h"

#include "BuiltInPresets.h"
#include "Environment.h"
#include "Preset.h"
#include "PresetFile.h"
#include "PresetGroup.h"
#include "PresetItem.h"
#include "PresetManager.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"
#include "PresetThumbnailCategoryView.h"
#include "QVXMPlatform.h"
#include "TestPhotos.h"
#include "ThumbnailWidget.h"
#include "VxmImage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {

using PresetPtr = QSharedPointer<Preset>;

// Polls until done() holds, and returns false once timeoutMs has passed. The condition is tested
// first, so one that already holds returns true without any event being processed.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Results queued for this thread arrive only while events are processed; the short sleep
        // afterwards leaves the processor to the working threads.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace

TEST(PresetPanelEndToEnd, OneRequestPerClickAndNoneForTheImagesOwnPreset)
{
    std::string why;
    const std::string folder = vxmtest::testPhotoFolder(&why);
    VXM_NEED_TEST_PHOTOS(folder, why);
    const QString photo = QString::fromStdString(folder) + QStringLiteral("/astronaut.png");
    ASSERT_TRUE(QFile::exists(photo)) << photo.toStdString();

    QTemporaryDir work;
    PresetTest::useTestSettings();
    Environment::setProductId("Lumvane Photo");
    Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
    Environment::setWorkDirectory(work.path());
    // Written before the panel is created, so the values are in place whenever it reads them.
    QSettings().setValue("PresetPanelView", 0);
    QSettings().setValue("ShowPresetsPanel", true);

    // These pointers are used after each PresetFile has gone out of scope, so the groups must
    // outlive the object that read them.
    QList<PresetGroup*> groups;
    for (const QString& file : BuiltInPresets::files()) {
        const PresetFile read = PresetFile::fromFile(file, true, false);
        ASSERT_FALSE(read.hasError()) << file.toStdString();
        groups << read.groups();
    }
    ASSERT_FALSE(groups.isEmpty());
    PresetManager catalogue;
    catalogue.setPresetGroups(groups);

    // Declared before the panel, as the catalogue is, so that both outlive it even when an ASSERT
    // leaves the test early.
    QVXMPlatform bridge;
    auto panel = std::make_unique<PresetWidget>();
    panel->setPresetManager(&catalogue);
    panel->resize(338, 700);
    panel->show();
    PresetGroup* group = catalogue.groups().first();
    ASSERT_GE(group->presets().size(), 2);
    panel->startThumbnailsProcessing(photo, &bridge);
    group->expand();

    // Every tile of the open group gets a corrected thumbnail at tile width.
    PresetModel* model = panel->presetModel();
    // The cast relies on the model keeping a PresetItem in each preset's index. An invalid index
    // carries a null pointer, so pass only presets the model holds.
    auto item = [&](const PresetPtr& p) { return static_cast<PresetItem*>(model->indexFor(p).internalPointer()); };
    const PresetPtr first = group->presets().at(0);
    const PresetPtr second = group->presets().at(1);
    // Waits for the first two presets only. Both conditions are needed: a tile that is not loading
    // may still have no picture.
    ASSERT_TRUE(waitFor([&] {
        for (const PresetPtr& p : { first, second })
            if (item(p)->loadingIndicator() || item(p)->thumbnail().isNull())
                return false;
        return true;
    })) << "thumbnails rendered";
    // Up to twice the 132-pixel tile width is accepted, so 264 passes and a thumbnail left at a
    // larger photograph's full width fails.
    EXPECT_LE(item(first)->thumbnail().width(), 132 * 2);
    auto* grid = panel->findChild<PresetThumbnailCategoryView*>("thumbnailCategoryView");
    ThumbnailWidget* tile = grid->thumbnailWidget(model->indexFor(second));
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->loadingIndicator());

    // Created after the setup, so only requests from here on are counted.
    QSignalSpy requests(panel.get(), &PresetWidget::requestActivatePreset);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1);
    // Shared pointers compare by address: the request must carry the very same preset object.
    EXPECT_EQ(requests.at(0).at(0).value<PresetPtr>(), second);

    // What the main window does with the request.
    VxmImage image(photo);
    image.setPreset(second, QStringLiteral("preset"));
    panel->setCurrentPreset(image.preset());
    // Lets anything queued by setCurrentPreset run before counting. The spy's total includes the
    // click, so 1 means nothing was added.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 1);

    // The panel goes first, then the pool is drained while the bridge, catalogue and work folder
    // still exist.
    panel.reset();
    QThreadPool::globalInstance()->waitForDone();
    // No event loop runs after this, so objects handed to deleteLater are deleted here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
