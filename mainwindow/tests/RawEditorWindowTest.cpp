// The RAW editor window over the real engine host and three small DNG
// files: what it hands back, synchronising, copy and paste, the keys, the
// page order, panel edits and a file that does not load.

#include "RawEditingFixture.h"

#include "ui_RawEditorWindow.h"

#include "ImageLoader.h"
#include "OpenFileManager.h"
#include "RAWWidget.h"
#include "VxmImageState.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using rawtest::rawCopy;
using testwaits::waitUntil;

namespace {

// These are globals because a Qt message handler is a plain function pointer and cannot capture
// the test.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages << message;
    // Passes each message on, so the log still appears while it is being recorded.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Holds the documents handed to the editor, the editor itself and each map its closed signal
// delivered. Tests name images by their index in m_originals and reach the editor's copies through
// copyOf().
class RawEditorWindowTest : public rawtest::RawEditingTest {
protected:
    void SetUp() override
    {
        RawEditingTest::SetUp();
        if (HasFatalFailure())
            return;
        // The documents have exposures 0, 0.5 and 1 and strengths 0, 5 and 10, so a record that
        // ends up on the wrong image can be told apart.
        m_originals = threeDocuments();
    }

    void TearDown() override
    {
        // The window is closed and destroyed before the base TearDown, whose settle() then
        // finishes the loads and deferred deletions it leaves behind.
        if (m_window)
            m_window->close();
        m_window.reset();
        RawEditingTest::TearDown();
    }

    RawEditorWindow* open(SharedVxmImage current = {}, QList<SharedVxmImage> images = {})
    {
        m_window = std::make_unique<RawEditorWindow>();
        // Connected before the window is shown so that no closing is missed. The window is also
        // the context object, so the connection ends with it.
        QObject::connect(m_window.get(), &RawEditorWindow::closed, m_window.get(),
            [this](QMap<SharedVxmImage, SharedVxmImage> changes) { m_closed << changes; });
        // An empty list stands for m_originals, and a null current image leaves the starting image
        // to the window, which then takes index 0.
        m_window->setImages(images.isEmpty() ? m_originals : images, current);
        m_window->show();
        return m_window.get();
    }

    // Goes through the editor's map, so it needs an open window, and it gives null for an original
    // that the window was not given.
    SharedVxmImage copyOf(int i) const { return m_window->editedImages().value(m_originals.at(i)); }

    // Selects image i and waits until its copy is the ready current image.
    bool select(int i)
    {
        m_window->fileManager()->setCurrentFileIndex(i);
        // Setting the index is not enough, as the copy has to load before it becomes current. The
        // result is false when the wait runs out.
        return waitUntil([&] { return m_window->currentImage() == copyOf(i); });
    }

    QList<SharedVxmImage> m_originals;
    std::unique_ptr<RawEditorWindow> m_window;
    QList<QMap<SharedVxmImage, SharedVxmImage>> m_closed;
};

TEST_F(RawEditorWindowTest, CopiesCarryTheWholeRecordMarkedAsDevelopedHere)
{
    open();
    ASSERT_EQ(m_window->editedImages().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const SharedVxmImage copy = copyOf(i);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, m_originals[i]);
        EXPECT_EQ(copy->filePath(), m_originals[i]->filePath());
        EXPECT_TRUE(*copy->preset()->params(0) == *m_originals[i]->preset()->params(0));
        // The flag is the single permitted difference between the two records.
        VXMRAWParams expected = *m_originals[i]->rawParams();
        expected.bPreviewQuality = true;
        EXPECT_TRUE(*copy->rawParams() == expected) << i;
        // Equal values must live in separate objects, or an edit in the editor would reach the
        // original before Open is clicked.
        EXPECT_NE(copy->rawParams(), m_originals[i]->rawParams());
        EXPECT_FALSE(m_originals[i]->rawParams()->bPreviewQuality);
    }
    EXPECT_EQ(m_window->fileManager()->images().size(), 3);
    EXPECT_EQ(m_window->fileManager()->currentFileIndex(), 0);
}

TEST_F(RawEditorWindowTest, OpenHandsBackEveryPairAndTheOtherWaysOutNothing)
{
    // Each way out must emit closed exactly once. Only Open delivers the pairs; the others deliver
    // an empty map, which tells the receiver to change nothing.
    const struct {
        const char* name;
        std::function<void(RawEditorWindow*)> end;
        bool pairs;
    } cases[] = {
        { "Open", [](RawEditorWindow* w) { w->form()->openButton->click(); }, true },
        { "Cancel", [](RawEditorWindow* w) { w->form()->cancelButton->click(); }, false },
        { "Escape", [](RawEditorWindow* w) { QTest::keyClick(w, Qt::Key_Escape); }, false },
        { "close button", [](RawEditorWindow* w) { w->close(); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows with each window, so it is emptied for the size check of this case.
        m_closed.clear();
        open();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        c.end(m_window.get());
        ASSERT_EQ(m_closed.size(), 1);
        EXPECT_FALSE(m_window->isVisible());
        if (c.pairs) {
            EXPECT_EQ(m_closed[0], m_window->editedImages());
            EXPECT_EQ(m_closed[0].keys().size(), 3);
            // The keys must be the caller's own images, each with a copy that is not null.
            for (const SharedVxmImage& original : m_originals)
                EXPECT_TRUE(m_closed[0].value(original));
        } else {
            EXPECT_TRUE(m_closed[0].isEmpty());
        }
        m_window.reset();
        settle();
    }
}

TEST_F(RawEditorWindowTest, SyncIsOfferedBeforeTheLastImageAndChangesOnlyTheFollowingOnes)
{
    open();
    // The window starts at index 0, so going down from 2 makes each step a real change of the
    // current image.
    for (int current : { 2, 1, 0 }) {
        SCOPED_TRACE(current);
        m_window->fileManager()->setCurrentFileIndex(current);
        const bool offered = current < 2;
        EXPECT_EQ(m_window->form()->actionSync->isEnabled(), offered);
        EXPECT_EQ(m_window->form()->syncButton->isEnabled(), offered);
        EXPECT_EQ(m_window->form()->syncTopButton->isEnabled(), offered);
    }
    m_window->fileManager()->setCurrentFileIndex(1);
    const VXMRAWParams before0 = *copyOf(0)->rawParams();
    // Both records are copied before the click, so the comparison would notice if synchronising
    // altered the source. The third copy goes from 1 to 0.5, and the first, which lies before the
    // source, stays at 0.
    const VXMRAWParams source = *copyOf(1)->rawParams();
    m_window->form()->syncButton->click();
    EXPECT_TRUE(*copyOf(0)->rawParams() == before0);
    EXPECT_TRUE(*copyOf(2)->rawParams() == source);
    EXPECT_TRUE(copyOf(2)->rawParams()->bPreviewQuality);
    // The target gets a record of its own; with a shared one a later edit would change both
    // images.
    EXPECT_NE(copyOf(2)->rawParams(), copyOf(1)->rawParams());
}

TEST_F(RawEditorWindowTest, PasteWaitsForCopyAndReplacesTheWholeRecord)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return m_window->currentImage() == copyOf(0); }));
    QAction* paste = m_window->form()->actionPasteSettings;
    EXPECT_FALSE(paste->isEnabled());
    const VXMRAWParams before1 = *copyOf(1)->rawParams();
    ASSERT_TRUE(select(1));
    // The slot is called directly because triggering a disabled action does nothing. It must leave
    // the image alone itself while no settings have been copied.
    m_window->on_actionPasteSettings_triggered();
    EXPECT_TRUE(*copyOf(1)->rawParams() == before1);

    ASSERT_TRUE(select(0));
    m_window->form()->actionCopySettings->trigger();
    EXPECT_TRUE(paste->isEnabled());
    ASSERT_TRUE(select(2));
    paste->trigger();
    const VXMRAWParams pasted = *copyOf(2)->rawParams();
    EXPECT_TRUE(pasted == *copyOf(0)->rawParams());
    // The strength goes from 10 to 0 here, which shows that paste replaces the whole record and
    // not just the exposure.
    EXPECT_EQ(pasted.params.iStrength, m_originals[0]->rawParams()->params.iStrength);
    EXPECT_TRUE(pasted.bPreviewQuality);
    EXPECT_NE(copyOf(2)->rawParams(), copyOf(0)->rawParams());
}

TEST_F(RawEditorWindowTest, ArrowsPageOnlyFromThePageGridAndShiftArrowsFromAnywhere)
{
    open();
    // Keyboard focus, which the cases below move about, is only held by a widget of the active
    // window.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    OpenFileManager* files = m_window->fileManager();
    Ui_RawEditorWindow* ui = m_window->form();
    // Plain arrows move only with the focus in the page grid, so the two "elsewhere" rows expect
    // the index to stay. Shift+Down and Shift+Up go to the last and the first image: from 0 to 2,
    // past 1, and back.
    const struct {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;
        int to;
    } cases[] = {
        { "Right elsewhere", ui->openButton, Qt::Key_Right, Qt::NoModifier, 0, 0 },
        { "Left elsewhere", ui->openButton, Qt::Key_Left, Qt::NoModifier, 1, 1 },
        { "Right in the grid", ui->pageGridView, Qt::Key_Right, Qt::NoModifier, 0, 1 },
        { "Left in the grid", ui->pageGridView, Qt::Key_Left, Qt::NoModifier, 1, 0 },
        { "Shift+Right", ui->openButton, Qt::Key_Right, Qt::ShiftModifier, 0, 1 },
        { "Shift+Left", ui->openButton, Qt::Key_Left, Qt::ShiftModifier, 1, 0 },
        { "Shift+Down", ui->openButton, Qt::Key_Down, Qt::ShiftModifier, 0, 2 },
        { "Shift+Up", ui->cancelButton, Qt::Key_Up, Qt::ShiftModifier, 2, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files->setCurrentFileIndex(c.from);
        c.focus->setFocus();
        ASSERT_TRUE(waitUntil([&] { return c.focus->hasFocus(); }));
        // A row that expects no move has nothing to wait for, so it lets a fixed time pass;
        // checked at once, it would succeed even if the key did move the selection.
        QTest::keyClick(c.focus, c.key, c.modifiers);
        // The list selects after a short delay.
        if (c.to == c.from)
            testwaits::spin(250);
        else
            waitUntil([&] { return files->currentFileIndex() == c.to; }, 2000);
        // The result of the wait above is not checked, so this line is what reports a move that
        // did not happen.
        EXPECT_EQ(files->currentFileIndex(), c.to);
    }
}

TEST_F(RawEditorWindowTest, ALaterCurrentImageIsShownAfterTheFirstWhichIsQueuedForUnloading)
{
    QStringList order;
    const QStringList names = { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") };
    g_messages.clear();
    // Installed before the window opens, since the message looked for may come at any time from
    // then on.
    g_previousHandler = qInstallMessageHandler(catchMessage);
    open(m_originals[2]);
    // Connected before the event loop runs again, so the changes that follow are recorded from the
    // first one on.
    for (int i = 0; i < 3; ++i) {
        QObject::connect(copyOf(i).data(), &VxmImage::requestVisibilityStatusChange, m_window.get(),
            [&order, name = names[i]](VxmImage::VisibilityStatus s) { order << name + QString::number(int(s)); });
    }
    const bool shown = waitUntil([&] { return m_window->pageImage() == copyOf(2) && m_window->currentImage(); });
    // Restored before the ASSERT below, which could otherwise leave the test with the handler
    // still installed.
    qInstallMessageHandler(g_previousHandler);
    ASSERT_TRUE(shown);
    // Each entry is an image's name and the number of the status asked for. The first image goes
    // through 2 and 3 before the third does, gets 1 only after that, and the second never appears.
    EXPECT_EQ(order, QStringList({ "first2", "first3", "third2", "third3", "first1" }));
    EXPECT_EQ(m_window->currentImage(), copyOf(2));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("Queued for unload: ") + copyOf(0)->filePath()));
}

TEST_F(RawEditorWindowTest, APanelEditIsDevelopedAndComesBackToThePanel)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return m_window->currentImage() == copyOf(0); }));
    const SharedVxmImage copy = copyOf(0);
    RAWWidget* panel = m_window->form()->RawWidget;
    const int steps = copy->undoStack()->count();
    int developed = 0;
    const QMetaObject::Connection counting = rawtest::countPreviews(copy, &developed);

    auto shown = rawCopy(copy);
    shown->fExposure = 1.25f;
    // Filling the panel and then emitting changed() acts as an edit by hand: the window has to
    // take the record from the panel and put it on the current copy. The record and its undo step
    // are there at once, while the new preview has to be waited for.
    panel->readParamsRaw(shown);
    emit panel->changed();
    EXPECT_FLOAT_EQ(copy->rawParams()->fExposure, 1.25f);
    EXPECT_TRUE(copy->rawParams()->bPreviewQuality);
    EXPECT_EQ(copy->undoStack()->count(), steps + 1);
    EXPECT_EQ(rawtest::stepText(copy, steps), QStringLiteral("RAWParams"));
    EXPECT_TRUE(waitUntil([&] { return developed > 0; }));
    // The copy outlives this function's counter, so the connection is cut before the undo can
    // start another preview.
    QObject::disconnect(counting);

    // Undoing the edit is a new RAW state of the copy: the panel shows it.
    copy->undoStack()->undo();
    auto filled = rawCopy(copy);
    // A value that neither the edit nor the original has. If the panel failed to write the
    // exposure, -2 would remain instead of the original's 0.
    filled->fExposure = -2.f;
    panel->fillParamsRaw(filled);
    EXPECT_FLOAT_EQ(filled->fExposure, m_originals[0]->rawParams()->fExposure);
}

TEST_F(RawEditorWindowTest, AFileThatDoesNotLoadNeverBecomesCurrent)
{
    QList<SharedVxmImage> images = m_originals;
    images[1] = document(writeBroken(QStringLiteral("broken.dng")), 0.f);
    // copyOf() looks up by m_originals, so the list has to hold the broken document as well.
    m_originals = images;
    open({}, images);
    ASSERT_TRUE(waitUntil([&] { return m_window->currentImage() == copyOf(0); }));
    m_window->fileManager()->setCurrentFileIndex(1);
    const SharedVxmImage broken = copyOf(1);
    ASSERT_TRUE(waitUntil([&] { return broken->loadStatus() == VxmImage::LOAD_FAILED; }));
    // Leaves the window some time after the failure, in which it could wrongly make the image
    // current.
    testwaits::spin(50);
    // No image is current now, not even the one shown before.
    EXPECT_FALSE(m_window->currentImage());
    const VXMRAWParams before = *broken->rawParams();
    const int steps = broken->undoStack()->count();
    // With no current image an edit in the panel has no target: it must neither change the broken
    // copy's record nor add an undo step.
    emit m_window->form()->RawWidget->changed();
    EXPECT_TRUE(*broken->rawParams() == before);
    EXPECT_EQ(broken->undoStack()->count(), steps);

    // The failed load must not block the way to the next image.
    EXPECT_TRUE(select(2));
}

} // namespace
