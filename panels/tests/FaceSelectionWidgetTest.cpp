/*
 * Runs the face selection panel with a real SFBFacesModel and QVXMPlatform on top of a fake engine
 * host, so a button click passes through the model to the host and comes back as list items,
 * signals and cursor changes. SetUp builds the host data, the image and a panel without a model;
 * bind() then attaches one. Data for the host's face list has to be in place before bind().
 * Several tests call TearDown and SetUp themselves to start again from a new panel.
 */
#include "FaceSelectionWidget.h"

#include "AppStateManager.h"
#include "Environment.h"
#include "FakeEngineHost.h"
#include "PanelTestSupport.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "VxmImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Makes a square face with the eyes at a quarter and three quarters of its width and a third of
// its height. The divisions are whole-number ones: size 50 at (150, 40) puts the eyes at (162, 56)
// and (187, 56). Fields not set here are zero.
VXM_FACE engineFace(int id, int x, int y, int size)
{
    VXM_FACE f {};
    f.id = id;
    f.x = x;
    f.y = y;
    f.width = size;
    f.height = size;
    f.eye1X = x + size / 4;
    f.eye1Y = y + size / 3;
    f.eye2X = x + 3 * size / 4;
    f.eye2Y = y + size / 3;
    return f;
}

// overrideCursor returns null when no override is active, so that counts as no cross. It looks
// only at the topmost override of the application.
bool crossCursor()
{
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::CrossCursor;
}

// A 400 x 300 original with three faces through the fake engine host.
class FaceSelectionWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Face Selection Test"), QStringLiteral("1"));
        QSettings().clear();
        host.originalFull = FakeEngineHost::Picture::pattern(400, 300, 3);
        host.original = FakeEngineHost::Picture::pattern(200, 150, 3);
        // The ids skip 3, so a mix-up of id and row shows at the third face. That face also
        // reaches the last column and row of the 400 x 300 picture, 399 and 299.
        host.faceList = { engineFace(1, 20, 30, 60), engineFace(2, 150, 40, 50), engineFace(4, 350, 250, 50) };
        image = SharedVxmImage::create(QStringLiteral("/nowhere/faces.jpg"));
        image->setPlatform(new QVXMPlatform(&host, true, image.data()));
        panel = std::make_unique<FaceSelectionWidget>();
    }
    void TearDown() override
    {
        // The panel goes before the model it was given, and the model before the platform is taken
        // from the image. Both resets also work on empty pointers, as when a test has destroyed
        // the panel already.
        panel.reset();
        model.reset();
        image->setPlatform(nullptr);
        // Override cursors are stacked and belong to the whole application, so one left behind
        // would reach the next test.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Replacing the model destroys the one before it. Tests that bind a second time therefore
    // destroy the old panel first, so that it is not left with a dead model.
    SFBFacesModel& bind()
    {
        model = std::make_unique<SFBFacesModel>(image);
        panel->setSFBFacesModel(model.get());
        return *model;
    }
    template <typename T>
    T* child(const char* name) const
    {
        // A missing child is only recorded as a failure and null is returned, since the ASSERT
        // macros cannot be used in a function that returns a value.
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListWidget* list() const { return child<QListWidget>("faceListWidget"); }
    // Places both eyes of the face being added, clear of the other faces.
    void placeEyes()
    {
        // Callers press the add button first. The second point completes the pair, after which the
        // OK button is enabled.
        model->addEye(VXM_POINT { 260, 150 });
        model->addEye(VXM_POINT { 300, 150 });
    }

    // Declared first and so destroyed last, which keeps the host alive for the image, model and
    // panel that rest on it.
    FakeEngineHost host;
    SharedVxmImage image;
    std::unique_ptr<SFBFacesModel> model;
    std::unique_ptr<FaceSelectionWidget> panel;
};

TEST_F(FaceSelectionWidgetTest, FacesGiveThumbnailsWithTheirIds)
{
    bind();
    ASSERT_EQ(list()->count(), 3);
    // Worked out from the screen, so the same test holds at other scales: 80 at ratio 1 and 160 at
    // ratio 2.
    const int side = qRound(80 * qApp->primaryScreen()->devicePixelRatio());
    const int ids[] = { 1, 2, 4 };
    for (int i = 0; i < 3; ++i) {
        QListWidgetItem* item = list()->item(i);
        EXPECT_EQ(item->data(Qt::UserRole).toInt(), ids[i]);
        EXPECT_EQ(item->sizeHint(), QSize(92, 88));
        const QList<QSize> sizes = item->icon().availableSizes();
        ASSERT_EQ(sizes.size(), 1);
        EXPECT_EQ(sizes.first(), QSize(side, side));
        EXPECT_EQ(panel->items().value(ids[i]), item);
    }
    EXPECT_EQ(child<QRadioButton>("faceRadioButton")->text(), QStringLiteral("FACE SELECTION (3 found)"));
    EXPECT_TRUE(child<QRadioButton>("faceRadioButton")->isChecked());

    // The cut-out is the face box, scaled smoothly (the face at the edge).
    const QImage expected = QImage(host.originalFull.pixels.data(), 400, 300, 400 * 3, QImage::Format_RGB888)
                                .copy(QRect(350, 250, 50, 50))
                                .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    // Both pictures are brought to the same format, so the comparison depends on the pixels alone.
    const QImage shown = list()->item(2)->icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, expected);

    // A face still being added is not listed.
    model->startFaceCreation();
    // Refills by hand, so the count shows that fill() itself leaves out the unfinished face.
    panel->fill();
    EXPECT_EQ(list()->count(), 3);
}

// The box is scaled by image width over full width, and a full width of 0 or less leaves it
// unscaled. In the third case 11 / 3 rounds to 4, while the far edges come from 42 / 3 = 14 and 44
// / 3 rounded to 15, less one: 13 and 14. Scaling the size alone would give 13 for both. The
// corners given to QRect are inclusive.
TEST_F(FaceSelectionWidgetTest, ThumbnailRectangleFollowsTheFullWidth)
{
    const struct {
        VXM_FACE face;
        int imageWidth;
        float fullWidth;
        QRect expected;
    } cases[] = {
        { engineFace(1, 350, 250, 50), 400, 400, QRect(QPoint(350, 250), QPoint(399, 299)) },
        { engineFace(1, 350, 250, 50), 200, 400, QRect(QPoint(175, 125), QPoint(199, 149)) },
        { engineFace(1, 11, 13, 31), 100, 300, QRect(QPoint(4, 4), QPoint(13, 14)) },
        { engineFace(1, 350, 250, 50), 200, 0, QRect(350, 250, 50, 50) },
        { engineFace(1, 350, 250, 50), 200, -1, QRect(350, 250, 50, 50) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceSelectionWidget::thumbnailRect(c.face, c.imageWidth, c.fullWidth), c.expected) << c.imageWidth;
}

TEST_F(FaceSelectionWidgetTest, NoFacesShowsOneItemThatTheFirstAddedFaceReplaces)
{
    // Cleared before bind(), so the panel meets a model without faces from the start.
    host.faceList.clear();
    SFBFacesModel& m = bind();
    QSignalSpy selected(panel.get(), &FaceSelectionWidget::faceSelected);
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("No faces detected"));
    EXPECT_EQ(child<QRadioButton>("faceRadioButton")->text(), QStringLiteral("FACE SELECTION (0 found)"));
    list()->setCurrentRow(0);
    // Sent by hand in addition to the row change, so neither way of choosing the placeholder may
    // announce a face.
    emit list()->itemClicked(list()->item(0));
    EXPECT_EQ(selected.count(), 0);

    // The group is off without faces; the user switches it on to add one.
    child<QRadioButton>("faceRadioButton")->setChecked(true);
    child<QPushButton>("manuallyAddFaceButton")->click();
    placeEyes();
    child<QPushButton>("okManuallyFaceAddButton")->click();
    // The count is 1 before and after, so the empty text is what tells the new face from the
    // placeholder.
    ASSERT_EQ(list()->count(), 1);
    EXPECT_TRUE(list()->item(0)->text().isEmpty());
    EXPECT_EQ(panel->items().size(), 1);
    EXPECT_EQ(host.addedFaces.size(), 1u);
    EXPECT_FALSE(m.isAddingFaces());
}

TEST_F(FaceSelectionWidgetTest, SelectingEmitsTheFaceBox)
{
    bind();
    QSignalSpy selected(panel.get(), &FaceSelectionWidget::faceSelected);
    list()->setCurrentRow(1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last().at(0).toRect(), QRect(150, 40, 50, 50));

    // An id that no face has. Neither the row change nor the click may emit, which shows that the
    // face is looked up by the id in the item and not by its row.
    list()->item(0)->setData(Qt::UserRole, 99);
    list()->setCurrentRow(0);
    emit list()->itemClicked(list()->item(0));
    EXPECT_EQ(selected.count(), 1);
}

// Each row is one state of adding a face by hand. Without a model the add button is visible but
// disabled. Suspending keeps OK, cancel and the instruction visible, but disables OK even with
// both eyes placed and takes the cross cursor away. The reset button appears only after a face was
// added.
TEST_F(FaceSelectionWidgetTest, ManualAdditionShowsTheButtonsOfItsState)
{
    enum Step { Unbound, Idle, Adding, EyesPlaced, Suspended, Changed };
    const struct {
        Step step;
        bool add, addEnabled, reset, ok, okEnabled, cancel, label, cross;
    } cases[] = {
        { Unbound, true, false, false, false, false, false, false, false },
        { Idle, true, true, false, false, false, false, false, false },
        { Adding, false, true, false, true, false, true, true, true },
        { EyesPlaced, false, true, false, true, true, true, true, true },
        { Suspended, false, false, false, true, false, true, true, false },
        { Changed, true, true, true, false, true, false, false, false },
    };
    for (const auto& c : cases) {
        // Undoes the SetUp of the test or of the last round, so no cursor, model or half-added
        // face is carried over.
        TearDown();
        SetUp();
        if (c.step != Unbound)
            bind();
        if (c.step == Adding || c.step == EyesPlaced || c.step == Suspended)
            child<QPushButton>("manuallyAddFaceButton")->click();
        if (c.step == EyesPlaced || c.step == Suspended)
            placeEyes();
        if (c.step == Suspended)
            panel->setSuspendFaceAddition(true);
        if (c.step == Changed) {
            child<QPushButton>("manuallyAddFaceButton")->click();
            placeEyes();
            child<QPushButton>("okManuallyFaceAddButton")->click();
        }
        auto* add = child<QPushButton>("manuallyAddFaceButton");
        auto* ok = child<QPushButton>("okManuallyFaceAddButton");
        // The panel is never shown, so the buttons are tested by their own hidden flag and not by
        // isVisible.
        EXPECT_EQ(!add->isHidden(), c.add) << c.step;
        EXPECT_EQ(add->isEnabled(), c.addEnabled) << c.step;
        EXPECT_EQ(!child<QPushButton>("resetManuallyFaceAddButton")->isHidden(), c.reset) << c.step;
        EXPECT_EQ(!ok->isHidden(), c.ok) << c.step;
        EXPECT_EQ(ok->isEnabled(), c.okEnabled) << c.step;
        EXPECT_EQ(!child<QPushButton>("cancelManuallyFaceAddButton")->isHidden(), c.cancel) << c.step;
        EXPECT_EQ(!child<QLabel>("instructionLabel")->isHidden(), c.label) << c.step;
        EXPECT_EQ(crossCursor(), c.cross) << c.step;
    }
}

TEST_F(FaceSelectionWidgetTest, ApplyCancelAndResetLeadBackToIdle)
{
    const char* const endings[] = { "okManuallyFaceAddButton", "cancelManuallyFaceAddButton" };
    for (const char* ending : endings) {
        TearDown();
        SetUp();
        SFBFacesModel& m = bind();
        child<QPushButton>("manuallyAddFaceButton")->click();
        placeEyes();
        child<QPushButton>(ending)->click();
        EXPECT_FALSE(m.isAddingFaces()) << ending;
        EXPECT_FALSE(child<QPushButton>("manuallyAddFaceButton")->isHidden()) << ending;
        EXPECT_TRUE(child<QPushButton>("okManuallyFaceAddButton")->isHidden()) << ending;
        EXPECT_FALSE(crossCursor()) << ending;
    }
    // The last round ended with cancel, so the list still holds only the three detected faces.
    EXPECT_EQ(list()->count(), 3);

    TearDown();
    SetUp();
    bind();
    child<QPushButton>("manuallyAddFaceButton")->click();
    placeEyes();
    child<QPushButton>("okManuallyFaceAddButton")->click();
    EXPECT_EQ(list()->count(), 4);
    child<QPushButton>("resetManuallyFaceAddButton")->click();
    // SetUp does not clear this counter, so it covers the whole test, and only this one reset may
    // have reached the host.
    EXPECT_EQ(host.resetFacesCalls, 1);
    EXPECT_TRUE(child<QPushButton>("resetManuallyFaceAddButton")->isHidden());
    EXPECT_EQ(list()->count(), 3);
}

TEST_F(FaceSelectionWidgetTest, GroupSwitchAndControlPoints)
{
    bind();
    auto* group = child<QRadioButton>("faceRadioButton");
    ASSERT_TRUE(group->isChecked());
    // With faces present the group cannot be switched off from code either; the button stays
    // checked.
    group->setChecked(false);
    EXPECT_TRUE(group->isChecked());

    auto* points = child<QCheckBox>("controlPointsCheckBox");
    points->setChecked(true);
    EXPECT_TRUE(AppStateManager::instance()->faceSelectionOn());
    EXPECT_TRUE(AppStateManager::instance()->controlPointsOn());
    EXPECT_FALSE(AppStateManager::instance()->faceDetectionOn());
    // The link works both ways: the check box sets the shared state above, and here the state
    // moves the check box. The second argument is the one it follows.
    AppStateManager::instance()->setFaceState(true, false, false);
    EXPECT_FALSE(points->isChecked());
    AppStateManager::instance()->setFaceState(true, true, false);
    EXPECT_TRUE(points->isChecked());
    // AppStateManager is one shared instance, so the flags are switched off again for the tests
    // that follow.
    AppStateManager::instance()->setFaceState(false, false, false);

    PanelTest::UrlCatcher catcher;
    panel->helpButtonClicked();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().path(), QStringLiteral("/assets/redirect/v4-help-faceselectiongroup.html"));
}

TEST_F(FaceSelectionWidgetTest, DestructionIsCleanAndAnOldModelIsIgnored)
{
    bind();
    // The panel is destroyed while its model is still alive, then a new pair is made.
    panel.reset();
    panel = std::make_unique<FaceSelectionWidget>();
    bind();
    child<QPushButton>("manuallyAddFaceButton")->click();
    ASSERT_TRUE(crossCursor());
    // Destroyed in the middle of adding a face: the panel has to take back the application-wide
    // cursor itself.
    panel.reset();
    EXPECT_FALSE(crossCursor());

    panel = std::make_unique<FaceSelectionWidget>();
    bind();
    child<QPushButton>("resetManuallyFaceAddButton")->click();
    // The items are gone before the panel is, so its destructor must not rely on them.
    list()->clear();
    panel.reset();

    panel = std::make_unique<FaceSelectionWidget>();
    // The reference stays valid after the switch below, because the fixture's pointer still owns
    // this model.
    SFBFacesModel& old = bind();
    host.faceList.clear();
    auto other = std::make_unique<SFBFacesModel>(image);
    panel->setSFBFacesModel(other.get());
    ASSERT_EQ(list()->count(), 1);
    host.faceList = { engineFace(1, 20, 30, 60) };
    // This is the model's own reset, not that of a smart pointer. The host now has a face, so a
    // panel still listening to the old model would list it. One item is expected either way, which
    // is why the text is compared too.
    old.reset();
    old.startFaceCreation();
    EXPECT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("No faces detected"));
    EXPECT_FALSE(crossCursor());
    // The second model is local and is destroyed when the test body ends, before TearDown destroys
    // the panel, so it is detached here.
    panel->setSFBFacesModel(nullptr);
}

} // namespace
