/*
 * Works the crop panel through its buttons, boxes, overlay and operations manager, and checks what
 * comes out: the settings and mode signals, the overlay's frame, the stored settings and the
 * panel's entry among the manager's operations. The fixture builds the panel over a shown view,
 * and show() gives it an image with chosen settings and then empties the spies, so that a test
 * counts the signals of its own steps. Tests that need a panel in its starting state, or built
 * under other settings, call makePanel() again, since the panel reads stored settings, product and
 * plug-in flag when it is built.
 */
#include "CropWidget.h"

#include "CropWidgetUtils.h"
#include "Environment.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

void expectRect(const QRectF& a, const QRectF& e, double tol = 1e-6)
{
    EXPECT_NEAR(a.x(), e.x(), tol);
    EXPECT_NEAR(a.y(), e.y(), tol);
    EXPECT_NEAR(a.width(), e.width(), tol);
    EXPECT_NEAR(a.height(), e.height(), tol);
}

// The rectangle is in fractions of the image, not pixels; the other settings keep their defaults.
CropSettings cropped(const QRectF& rect)
{
    CropSettings s;
    s.rect = rect;
    return s;
}

// A panel over a shown plain view, with the real operations manager and a
// 4000 x 3000 loaded image without faces; its signals counted.
class CropWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Crop Panel Test"), QStringLiteral("1"));
        // Has to come before makePanel(), because a new panel takes its guide style and the state
        // of its head crop section from here.
        QSettings().clear();
        Environment::setProductId("Orbeline Test");
        Environment::setIsPhotoshopPlugin(false);
        view.resize(805, 605);
        view.show();
        image = SharedVxmImage::create(QStringLiteral("/photos/a.jpg"));
        image->setImageSizes(QSize(4000, 3000), QSize(1000, 750));
        image->setLoadStatus(VxmImage::READY);
        makePanel();
    }

    void makePanel()
    {
        // The spies watch the panel about to be replaced, so they go first. The assignment below
        // builds the new panel before it destroys the old one, so for a moment both exist.
        spies.reset();
        panel = std::make_unique<CropWidget>();
        panel->setGlobalOpsManager(&manager);
        panel->setOverlayTarget(&view);
        // Created last, so signals sent while the panel is being set up are not counted.
        spies = std::make_unique<Spies>(panel.get());
    }

    void show(const CropSettings& settings)
    {
        // The image gets the settings before the panel is told of it, because the panel takes them
        // from the image. What that sends is cleared afterwards.
        image->setCropSettings(settings, NO_PUSH);
        panel->imageChanged(image);
        spies->settings.clear();
        spies->mode.clear();
    }

    // A missing child is reported by name and null is returned: ASSERT is not possible in a
    // function that returns a value.
    template <typename T>
    T* child(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* combo() const { return child<QComboBox>("aspectRatioComboBox"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Argument 0 of the signal is the settings and argument 1 the record flag. last() needs a
    // non-empty list, so at least one signal must have been sent since the spies were cleared.
    CropSettings lastSettings() const { return spies->settings.last().at(0).value<CropSettings>(); }
    bool lastRecord() const { return spies->settings.last().at(1).toBool(); }
    // Counts occurrences, so an expected 1 also proves that the operation was not added twice.
    int operationsOfPanel() const { return manager.operations().count(panel->cropOperation()); }

    struct Spies {
        explicit Spies(CropWidget* panel)
            : settings(panel, &CropWidget::requestSettingsChange)
            , mode(panel, &CropWidget::requestCropModeChange)
        {
        }
        QSignalSpy settings;
        QSignalSpy mode;
    };

    QWidget view;
    GlobalOperationsManager manager;
    SharedVxmImage image;
    std::unique_ptr<Spies> spies;
    // Declared last and so destroyed first: the panel takes its operation off the manager as it
    // goes, and the manager and the view must still exist then.
    std::unique_ptr<CropWidget> panel;
};

TEST_F(CropWidgetTest, EnteringAndLeavingAnUncroppedImageSendsTheWholeImageOnce)
{
    show(CropSettings());
    panel->toggleCropMode(true, true);
    ASSERT_NE(panel->overlay(), nullptr);
    ASSERT_EQ(spies->settings.count(), 1);
    expectRect(lastSettings().rect, QRectF(0, 0, 1, 1));
    EXPECT_FALSE(lastRecord());
    EXPECT_EQ(operationsOfPanel(), 1);
    EXPECT_EQ(combo()->currentIndex(), int(Original));

    panel->toggleCropMode(false, true);
    EXPECT_EQ(panel->overlay(), nullptr);
    // Still the one signal from entering: the image had no crop, so leaving has nothing to give
    // back.
    EXPECT_EQ(spies->settings.count(), 1);
    EXPECT_EQ(operationsOfPanel(), 0);
    // One mode signal for entering and one for leaving; the last carries the same two values that
    // were passed to toggleCropMode.
    ASSERT_EQ(spies->mode.count(), 2);
    EXPECT_EQ(spies->mode.last(), QVariantList({ false, true }));
}

TEST_F(CropWidgetTest, ACroppedImageShowsWholeWhileCroppingAndGetsItsCropBack)
{
    const QRectF crop(0.1, 0.2, 0.5, 0.4);
    show(cropped(crop));
    panel->toggleCropMode(true, true);
    // While cropping, the view must show the whole picture, so the whole rectangle is sent out and
    // the real crop lives in the overlay's frame. Leaving has to send the crop again, or the
    // picture would stay uncropped.
    ASSERT_EQ(spies->settings.count(), 1);
    expectRect(lastSettings().rect, QRectF(0, 0, 1, 1));
    expectRect(panel->overlay()->getCropRect(), crop);

    panel->toggleCropMode(false, true);
    ASSERT_EQ(spies->settings.count(), 2);
    expectRect(lastSettings().rect, crop);
    expectRect(panel->getCropSettings().rect, crop);
}

TEST_F(CropWidgetTest, EnteringSelectsTheRatioOfTheCrop)
{
    // 4 : 3 image: a relative w / h of 1.125 is 3 : 2 in pixels.
    const struct {
        // In fractions of a 4 : 3 image, so the ratio in pixels is width / height times 4 / 3. 0.9
        // / 0.8 gives 1.5, and the factor 1.0005 makes it 1.50075, no longer close enough to count
        // as 3 : 2. 0.8 / 0.8 gives the image's own 4 : 3, and 0.3 / 0.4 gives 1.
        QRectF crop;
        AspectRatio expected;
        bool free;
    } cases[] = {
        { QRectF(0, 0, 0.9, 0.8), Ratio3x2, false },
        { QRectF(0, 0, 0.9 * 1.0005, 0.8), FreeResize, true },
        { QRectF(0.1, 0.1, 0.8, 0.8), Original, false },
        { QRectF(0.2, 0.1, 0.3, 0.4), Ratio1x1, false },
    };
    for (const auto& c : cases) {
        // A new panel for each row, so that no overlay or chosen ratio carries over from the row
        // before.
        makePanel();
        show(cropped(c.crop));
        panel->toggleCropMode(true, true);
        ASSERT_NE(panel->overlay(), nullptr);
        EXPECT_EQ(combo()->currentIndex(), int(c.expected)) << c.crop.width();
        EXPECT_EQ(panel->overlay()->isFreeResizeMode(), c.free) << c.crop.width();
        expectRect(panel->overlay()->getCropRect(), c.crop, 1e-4);
    }
}

TEST_F(CropWidgetTest, ApplyingATinyFrameResetsItAndANormalOneIsRecorded)
{
    show(CropSettings());
    panel->toggleCropMode(true, true);
    combo()->setCurrentIndex(FreeResize);
    // 0.005 of 4000 is a frame 20 pixels wide. Applying it must not crop: the frame goes back to
    // the whole image and crop mode stays on.
    panel->overlay()->setCropRect(RectFrame(0.1, 0.1, 0.005, 0.5));
    button("applyCropButton")->click();
    ASSERT_NE(panel->overlay(), nullptr);
    expectRect(panel->overlay()->getCropRect(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(combo()->currentIndex(), int(Original));
    // The one signal is the one from entering, so the refused frame was not sent.
    EXPECT_EQ(spies->settings.count(), 1);
    EXPECT_EQ(operationsOfPanel(), 1);

    // The reset went back to the image's own ratio, so free resizing is chosen again before the
    // next frame is set.
    combo()->setCurrentIndex(FreeResize);
    panel->overlay()->setCropRect(RectFrame(0.1, 0.2, 0.5, 0.4));
    button("applyCropButton")->click();
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_EQ(operationsOfPanel(), 0);
    // Applying adds exactly one signal, the recorded crop.
    ASSERT_EQ(spies->settings.count(), 2);
    expectRect(lastSettings().rect, QRectF(0.1, 0.2, 0.5, 0.4), 1e-4);
    EXPECT_TRUE(lastRecord());
    EXPECT_FALSE(panel->isCropModeRequested());
}

TEST_F(CropWidgetTest, TurnsAndFlipsMapTheCropAndKeepWhatLiesInside)
{
    const struct {
        const char* button;
        QRectF crop;
        // A clockwise turn takes (x, y, w, h) to (1 - y - h, x, h, w): the top right quarter
        // becomes (0.5, 0.5, 0.5, 0.5). A horizontal flip gives x = 1 - x - w. In the last row the
        // crop reaches to 1.2, so its flip starts at -0.2 with width 0.4, and the part inside the
        // image is 0 to 0.2.
        QRectF expected;
        bool flipH;
        bool flipV;
        double angle;
    } cases[] = {
        { "rotateCWButton", QRectF(0.5, 0, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5), false, false, 90 },
        { "horizontalFlipButton", QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0, 0.5, 0.5), true, false, 0 },
        { "verticalFlipButton", QRectF(0.5, 0, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5), false, true, 0 },
        { "horizontalFlipButton", QRectF(0.8, 0, 0.4, 0.5), QRectF(0, 0, 0.2, 0.5), true, false, 0 },
    };
    // With or without a view the turn sends the mapped crop alone: it
    // enters no crop mode, and the button shows the turned picture.
    for (const bool overView : { false, true })
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (overView ? " over the view" : ""));
            makePanel();
            // Taking the view away covers the case where no overlay could be made at all; the
            // results must be the same as with a view.
            if (!overView)
                panel->setOverlayTarget(nullptr);
            show(cropped(c.crop));
            button(c.button)->click();
            EXPECT_TRUE(button("cropModePushButton")->isChecked()) << c.button;
            EXPECT_EQ(panel->overlay(), nullptr);
            EXPECT_FALSE(panel->isCropModeRequested());
            EXPECT_EQ(spies->mode.count(), 0);
            ASSERT_EQ(spies->settings.count(), 1);
            EXPECT_TRUE(lastRecord());
            const CropSettings s = lastSettings();
            expectRect(s.rect, c.expected);
            EXPECT_EQ(s.flipH, c.flipH) << c.button;
            EXPECT_EQ(s.flipV, c.flipV) << c.button;
            EXPECT_EQ(s.angle, c.angle) << c.button;
        }

    // In crop mode the frame and the kept crop turn too.
    makePanel();
    show(cropped(QRectF(0.5, 0, 0.5, 0.5)));
    panel->toggleCropMode(true, true);
    button("rotateCWButton")->click();
    expectRect(panel->overlay()->getCropRect(), QRectF(0.5, 0.5, 0.5, 0.5), 1e-4);
    // Leaving without applying gives back the crop kept on entry. Had it not been turned along,
    // the old rectangle would come back over a picture that now stands at 90 degrees.
    panel->toggleCropMode(false, true);
    expectRect(lastSettings().rect, QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(lastSettings().angle, 90);
}

TEST_F(CropWidgetTest, ShownSettingsSendNothing)
{
    show(CropSettings());
    // Settings handed to the panel are only displayed. Sending a signal for them would return the
    // caller's own values to it as if they were a new change.
    panel->setCropSettings(CropSettings());
    EXPECT_FALSE(button("cropModePushButton")->isChecked());

    CropSettings turned;
    // A turn without any crop is enough to check the button: it shows that the settings differ
    // from the defaults.
    turned.angle = 90;
    panel->setCropSettings(turned);
    EXPECT_TRUE(button("cropModePushButton")->isChecked());
    EXPECT_EQ(panel->getCropSettings().angle, 90);
    EXPECT_EQ(spies->settings.count(), 0);
    EXPECT_EQ(spies->mode.count(), 0);

    panel->setCropSettings(CropSettings());
    panel->toggleCropMode(true, true);
    spies->settings.clear();
    spies->mode.clear();
    // Settings from outside end crop mode. The crop kept on entry must not be sent back, since it
    // would replace the new settings; the mode signal carries (false, false), where
    // toggleCropMode(false, true) gives (false, true).
    panel->setCropSettings(cropped(QRectF(0, 0, 0.5, 0.5)));
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_EQ(operationsOfPanel(), 0);
    EXPECT_EQ(spies->settings.count(), 0);
    ASSERT_EQ(spies->mode.count(), 1);
    EXPECT_EQ(spies->mode.last(), QVariantList({ false, false }));
    expectRect(panel->getCropSettings().rect, QRectF(0, 0, 0.5, 0.5));
}

TEST_F(CropWidgetTest, ChoosingARatioEntersCropModeAndACancelledCustomOneChangesNothing)
{
    show(CropSettings());
    bool answer = false;
    double typed = 2.5;
    // Answers in place of a user, so no modal window holds up the test. Both variables are
    // captured by reference, so changing them below changes the next answer; false leaves *ratio
    // untouched, which means cancelled.
    panel->setCustomRatioQuestion([&](QWidget*, double* ratio) {
        if (answer)
            *ratio = typed;
        return answer;
    });
    // Crop mode is off here: choosing a ratio is what turns it on.
    combo()->setCurrentIndex(Ratio16x9);
    ASSERT_NE(panel->overlay(), nullptr);
    EXPECT_TRUE(panel->isCropModeRequested());
    EXPECT_DOUBLE_EQ(panel->overlay()->aspectRatio(), 16.0 / 9.0);

    combo()->setCurrentIndex(Custom);
    // The question was cancelled, so the overlay keeps the mode and the ratio it had.
    EXPECT_TRUE(panel->overlay()->isAspectResizeMode());
    EXPECT_DOUBLE_EQ(panel->overlay()->aspectRatio(), 16.0 / 9.0);

    answer = true;
    // QComboBox reports no change when its current index is set again. Going through free resizing
    // makes the second choice of Custom a change, and shows that it also switches the mode back.
    combo()->setCurrentIndex(FreeResize);
    EXPECT_TRUE(panel->overlay()->isFreeResizeMode());
    combo()->setCurrentIndex(Custom);
    EXPECT_TRUE(panel->overlay()->isAspectResizeMode());
    EXPECT_DOUBLE_EQ(panel->overlay()->aspectRatio(), 2.5);
}

TEST_F(CropWidgetTest, ModalOperationAppliesCancelsAndGivesWayToAnother)
{
    show(CropSettings());
    panel->toggleCropMode(true, true);
    combo()->setCurrentIndex(FreeResize);
    panel->overlay()->setCropRect(RectFrame(0.1, 0.2, 0.5, 0.4));
    // Accepting through the manager has the same effect as the Apply button: the frame is recorded
    // and crop mode ends.
    manager.accept();
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_TRUE(lastRecord());
    expectRect(lastSettings().rect, QRectF(0.1, 0.2, 0.5, 0.4), 1e-4);

    panel->toggleCropMode(true, true);
    manager.cancel();
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_FALSE(panel->isCropModeRequested());
    EXPECT_EQ(spies->mode.last(), QVariantList({ false, true }));
    EXPECT_TRUE(manager.operations().isEmpty());

    // A point picker over crop mode: crop mode leaves and comes back.
    panel->toggleCropMode(true, true);
    GlobalOperationsManager::GlobalOperation picker;
    // The overlay goes but the request stays, and that is what brings crop mode back once the
    // picker is removed.
    manager.addOperation(&picker);
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_TRUE(panel->isCropModeRequested());
    // Comparing the lists checks the order as well: the panel's operation stays beneath the picker
    // although no frame is shown, and is on top again when the picker goes.
    EXPECT_EQ(manager.operations(), QList<GlobalOperationsManager::GlobalOperation*>({ panel->cropOperation(), &picker }));
    manager.removeOperation(&picker);
    ASSERT_NE(panel->overlay(), nullptr);
    EXPECT_TRUE(panel->isCropModeRequested());
    EXPECT_EQ(manager.operations(), QList<GlobalOperationsManager::GlobalOperation*>({ panel->cropOperation() }));
}

TEST_F(CropWidgetTest, TheOperationIsOnTheStackExactlyWhileAFrameIsShown)
{
    show(cropped(QRectF(0.1, 0.2, 0.5, 0.4)));
    panel->toggleCropMode(true, true);
    EXPECT_EQ(operationsOfPanel(), 1);

    // Without a view there can be no frame, so the operation leaves the manager and the crop is
    // sent back as on leaving. That is the second signal, after the one from entering.
    panel->setOverlayTarget(nullptr);
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_EQ(operationsOfPanel(), 0);
    expectRect(lastSettings().rect, QRectF(0.1, 0.2, 0.5, 0.4));
    // With the operation gone, neither call may reach the panel: the count of two stays as it is.
    manager.cancel();
    manager.accept();
    EXPECT_EQ(spies->settings.count(), 2);

    QWidget other;
    other.resize(400, 300);
    other.show();
    // Crop mode was never switched off, so a new view brings the frame back without another
    // toggle.
    panel->setOverlayTarget(&other);
    ASSERT_NE(panel->overlay(), nullptr);
    EXPECT_EQ(panel->overlay()->parentWidget(), &other);
    EXPECT_EQ(operationsOfPanel(), 1);
    // The overlay is a child of its view, so changing views needs an overlay under the new one,
    // while the operation must still be there just once.
    panel->setOverlayTarget(&view);
    EXPECT_EQ(panel->overlay()->parentWidget(), &view);
    EXPECT_EQ(operationsOfPanel(), 1);

    // Destroyed with crop mode still on. The manager lives longer than the panel and would
    // otherwise keep a pointer to an operation that no longer exists.
    panel.reset();
    EXPECT_TRUE(manager.operations().isEmpty());
}

TEST_F(CropWidgetTest, HeadCropEntersCropModeOnlyForARealRectangle)
{
    const QRectF earlier(0.1, 0.1, 0.6, 0.6);
    show(cropped(earlier));
    // Zero width, so not a real rectangle: the first click must leave crop mode off and send no
    // mode signal.
    QRectF answer(0.2, 0.1, 0, 0.3);
    HeadCropProperties asked;
    panel->setHeadCropRect([&](const VxmImage&, const HeadCropProperties& request) {
        asked = request;
        return answer;
    });
    auto* autoCrop = button("autoCropPushButton");
    autoCrop->click();
    EXPECT_EQ(panel->overlay(), nullptr);
    EXPECT_EQ(spies->mode.count(), 0);

    answer = QRectF(0.2, 0.1, 0.4, 0.5);
    // The answer is a usable rectangle now, so it is the image's load status alone that holds the
    // click back.
    for (VxmImage::LoadStatus status : { VxmImage::NOT_LOADED, VxmImage::LOAD_FAILED }) {
        image->setLoadStatus(status);
        autoCrop->click();
        EXPECT_EQ(panel->overlay(), nullptr) << status;
    }
    image->setLoadStatus(VxmImage::LOADED);
    // Choosing a ratio enters crop mode by itself. With the signals blocked the combo box only
    // holds 16 : 9, and the frame that appears is the work of the button.
    combo()->blockSignals(true);
    combo()->setCurrentIndex(Ratio16x9);
    combo()->blockSignals(false);
    child<QDoubleSpinBox>("headPosX_doubleSpinBox")->setValue(30);
    autoCrop->click();
    ASSERT_NE(panel->overlay(), nullptr);
    EXPECT_TRUE(panel->isCropModeRequested());
    expectRect(panel->overlay()->getCropRect(), answer, 1e-4);
    EXPECT_EQ(asked.ratioWidth, 16);
    EXPECT_EQ(asked.ratioHeight, 9);
    // The 30 set in the box arrives as 70, the remainder to 100.
    EXPECT_EQ(asked.horizontalOffset, 70);
    EXPECT_EQ(asked.verticalOffset, 100);
    EXPECT_EQ(asked.headSize, 3.0);

    // The head crop was not applied, so leaving gives back the crop the image had before.
    panel->toggleCropMode(false, true);
    expectRect(lastSettings().rect, earlier);

    // All open images, also without a current one.
    makePanel();
    QSignalSpy all(panel.get(), &CropWidget::requestHeadCropToAll);
    button("autoCropAllPushButton")->click();
    ASSERT_EQ(all.count(), 1);
    const auto request = all.last().at(0).value<HeadCropProperties>();
    // A new panel whose combo box has not been touched asks for 5 : 4.
    EXPECT_EQ(request.ratioWidth, 5);
    EXPECT_EQ(request.ratioHeight, 4);
    EXPECT_EQ(request.reservedValue, 12);
}

TEST_F(CropWidgetTest, TheDocumentsHeadCropRectangleIsUsedByDefault)
{
    show(CropSettings());
    button("autoCropPushButton")->click();
    ASSERT_NE(panel->overlay(), nullptr);
    // No face: the largest centred 5 : 4 rectangle.
    expectRect(panel->overlay()->getCropRect(), QRectF((1 - 3750.0 / 4000) / 2, 0, 3750.0 / 4000, 1), 1e-3);
}

TEST_F(CropWidgetTest, GuideButtonsStoreTheStyleAndTheFrameFollows)
{
    // With nothing stored, the guide in thirds is the one selected.
    EXPECT_TRUE(child<QToolButton>("thirdsFrameButton")->isChecked());
    show(CropSettings());
    panel->toggleCropMode(true, true);
    const struct {
        const char* button;
        CropOverlay::FrameStyle style;
    } cases[] = {
        { "goldenSpiralFrameButton", CropOverlay::GoldenSpiral },
        { "gridFrameButton", CropOverlay::Grid },
        { "goldenRatioFrameButton", CropOverlay::GoldenRatio },
    };
    for (const auto& c : cases) {
        child<QToolButton>(c.button)->click();
        EXPECT_EQ(QSettings().value(QStringLiteral("CropOverlayStyle")).toInt(), int(c.style));
        EXPECT_EQ(panel->overlay()->frameStyle(), c.style);
        // A second panel is built while the first still shows its frame: it can know the choice
        // only from the stored value.
        CropWidget fresh;
        EXPECT_TRUE(fresh.findChild<QToolButton*>(QLatin1String(c.button))->isChecked()) << c.button;
    }
}

TEST_F(CropWidgetTest, HeadCropSlidersAndSpinBoxesMoveTogether)
{
    const struct {
        const char* slider;
        const char* spin;
        // The slider counts tenths of the spin box's value, so 37 stands for 3.7. In the last row
        // 5 would be 0.5, but the box stops at its minimum of 1.0.
        int sliderValue;
        double spinValue;
    } fromSlider[] = {
        { "headSize_slider", "headSize_doubleSpinBox", 37, 3.7 },
        { "headPosX_slider", "headPosX_doubleSpinBox", 1000, 100.0 },
        { "headPosY_slider", "headPosY_doubleSpinBox", 5, 0.5 },
        { "headSize_slider", "headSize_doubleSpinBox", 5, 1.0 },
    };
    for (const auto& c : fromSlider) {
        child<QSlider>(c.slider)->setValue(c.sliderValue);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(c.spin)->value(), c.spinValue) << c.slider;
    }
    // The limited value went back to the slider: it was set to 5 and now stands at 10, so the two
    // agree again.
    EXPECT_EQ(child<QSlider>("headSize_slider")->value(), 10);

    const struct {
        const char* spin;
        const char* slider;
        double spinValue;
        int sliderValue;
    } fromSpin[] = {
        { "headSize_doubleSpinBox", "headSize_slider", 2.9, 29 },
        { "headPosX_doubleSpinBox", "headPosX_slider", 33.3, 333 },
        { "headPosY_doubleSpinBox", "headPosY_slider", 0.7, 7 },
    };
    for (const auto& c : fromSpin) {
        child<QDoubleSpinBox>(c.spin)->setValue(c.spinValue);
        EXPECT_EQ(child<QSlider>(c.slider)->value(), c.sliderValue) << c.spin;
    }
}

TEST_F(CropWidgetTest, StartsFromItsSettingsAndHidesWhatTheBuildLacks)
{
    EXPECT_FALSE(child<QToolButton>("showButton_2")->isChecked());
    // isHidden() tells whether the widget itself was hidden. The panel is never shown in these
    // tests, so isVisible() would be false for its children whatever their own state.
    EXPECT_TRUE(child<QWidget>("cropGroupBox")->isHidden());
    EXPECT_TRUE(child<QWidget>("histoGroupBox")->isHidden());
    // Outside crop mode the panel offers the start button in place of Apply.
    EXPECT_TRUE(button("applyCropButton")->isHidden());
    EXPECT_FALSE(button("startCroppingButton")->isHidden());
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("headSize_doubleSpinBox")->value(), 3.0);
    // Stored before the panel is built again, since it reads these values only then. A style of 0
    // selects the grid button, as the checks below show.
    QSettings().setValue(QStringLiteral("ShowAutoCropTool"), true);
    QSettings().setValue(QStringLiteral("CropOverlayStyle"), 0);
    makePanel();
    EXPECT_TRUE(child<QToolButton>("showButton_2")->isChecked());
    EXPECT_TRUE(child<QToolButton>("gridFrameButton")->isChecked());
    // The section is open, so this click closes it, and the new state must be stored at once.
    child<QToolButton>("showButton_2")->click();
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowAutoCropTool")).toBool());

    const char* const plugInHidden[] = { "showCropButton", "verticalFlipButton", "horizontalFlipButton", "rotateCWButton" };
    const struct {
        const char* product;
        bool plugIn;
    } builds[] = { { "Orbeline Test", false }, { "Lumvane Photo", false }, { "Orbeline Test", true } };
    for (const auto& b : builds) {
        // Product and plug-in flag are set before makePanel(), because the panel decides what to
        // hide while it is built.
        Environment::setProductId(b.product);
        Environment::setIsPhotoshopPlugin(b.plugIn);
        makePanel();
        // This button depends on the product alone, while the four in plugInHidden depend on the
        // plug-in flag alone; the three rows vary one of the two at a time.
        EXPECT_EQ(button("cropModePushButton")->isHidden(), Environment::isLumvane()) << b.product;
        for (const char* name : plugInHidden)
            EXPECT_EQ(button(name)->isHidden(), b.plugIn) << name;
    }
    // These values belong to the process and not to the panel, so they would stay in force for
    // later tests that do not set their own.
    Environment::setProductId("Orbeline Test");
    Environment::setIsPhotoshopPlugin(false);
}

TEST_F(CropWidgetTest, AltRRotatesAndTheClippingBoxesAnnounce)
{
    makePanel();
    panel->setOverlayTarget(nullptr);
    show(CropSettings());
    QAction* rotate = nullptr;
    // The action is found by its shortcut and triggered directly, because a panel that is not
    // shown has no focus and would not receive the keys.
    for (QAction* action : panel->actions()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Alt+R")))
            rotate = action;
    }
    ASSERT_NE(rotate, nullptr);
    rotate->trigger();
    EXPECT_EQ(panel->getCropSettings().angle, 90);

    QSignalSpy changed(panel.get(), &CropWidget::changed);
    panel->setClippingButtonsState(true, false);
    // Two boxes are set in one call, and that must be announced once, with both states together.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last(), QVariantList({ true, false }));
    EXPECT_EQ(child<QCheckBox>("checkBoxWhites")->parentWidget(), child<QWidget>("HistoContent"));
}

} // namespace
