// RAW editing from the main window over the real engine host: the panel's
// two requests, the window disabled while the editor is open, the settings
// taken back, the files offered after adding and the question asked.

#include "RawEditingFixture.h"

#include "ui_RawEditorWindow.h"
#include "ui_mainwindow.h"

#include "ImageLoader.h"
#include "MainWindow.h"
#include "MainWindowOptions.h"
#include "OpenFileManager.h"
#include "RAWAdjustmentsWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using rawtest::openEditors;
using rawtest::rawCopy;
using testwaits::waitUntil;

namespace {

// Runs each test on a main window whose modal dialogs are answered by the fixture instead of a
// person. A test sets m_choice and m_remember before the call that may ask, and reads m_asked
// afterwards to learn whether the question came up.
class RawEditingFromWindow : public rawtest::RawEditingTest {
protected:
    void SetUp() override
    {
        RawEditingTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure())
            return;
        // The runner is static state of MainWindow and captures this fixture, so it must not
        // outlive the test; TearDown replaces it with an empty one.
        MainWindow::setModalRunner([this](QDialog* dialog) { return answer(dialog); });
    }

    void TearDown() override
    {
        // The base closes any open editor while the main window still exists. Only then is the
        // window destroyed, and a second settle() runs what its destruction left pending.
        RawEditingTest::TearDown();
        m_window.reset();
        settle();
        MainWindow::setModalRunner({});
    }

    MainWindow* makeWindow(bool rawAdjustmentsOff = false)
    {
        auto* options = new MainWindowOptions;
        options->rawAdjustmentsOff = rawAdjustmentsOff;
        // The new window is built before the assignment destroys an earlier one. A test that makes
        // several windows resets m_window in between so that two never overlap.
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, options);
        return m_window.get();
    }

    // Opens the files in the window with the editor rule set to 1, so that
    // adding them opens nothing.
    QList<SharedVxmImage> openInWindow(const QStringList& files)
    {
        QSettings().setValue(QStringLiteral("AlwaysOpenRawEditor"), 1);
        m_window->addFiles(files, true);
        // Leaves the key absent, so each test starts from an unset rule and stores its own if it
        // needs one.
        QSettings().remove(QStringLiteral("AlwaysOpenRawEditor"));
        return m_window->fileManager()->images();
    }

    RawEditorWindow* onlyEditor() const
    {
        const QList<RawEditorWindow*> editors = openEditors();
        // Null both for no editor and for more than one, so a caller's ASSERT on the result also
        // proves that a second window was not opened.
        return editors.size() == 1 ? editors.first() : nullptr;
    }

    // The question: its texts are checked, "Remember" set, a button chosen.
    int answer(QDialog* dialog)
    {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Any other dialog is rejected without being counted, so m_asked counts message boxes
        // only.
        if (!box)
            return QDialog::Rejected;
        ++m_asked;
        EXPECT_EQ(box->objectName(), QStringLiteral("largeMessageBox"));
        EXPECT_EQ(box->informativeText(),
            QStringLiteral("You are opening Raw files. Would you like to develop them in the Raw Editor or open them "
                           "with default settings?"));
        EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Remember this choice"));
        box->checkBox()->setChecked(m_remember);
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QLatin1String(m_choice))
                chosen = button;
        }
        // The box is not run with exec(), so this code shows it where a key press is needed,
        // presses, hides it and returns its result itself. Escape has to go through the keyboard
        // since it is no button text; the loop above finds nothing for it.
        if (QLatin1String(m_choice) == QLatin1String("Escape")) {
            box->show();
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (chosen) {
            chosen->click();
        }
        box->hide();
        return box->result();
    }

    std::unique_ptr<MainWindow> m_window;
    int m_asked = 0;
    bool m_remember = false;
    // The text of the button to click, or "Escape" for the key.
    const char* m_choice = "Open";
};

TEST_F(RawEditingFromWindow, ThePanelsRequestsOpenTheEditorOnTheirImages)
{
    makeWindow();
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeDng(QStringLiteral("%1.dng").arg(i));
    const QString jpeg = path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(testimages::writeJpeg(jpeg.toStdString(), 32, 24, testimages::gradient));
    // The order becomes 0.dng, photo.jpg, 1.dng, 2.dng. Index 2, made current below, is therefore
    // 1.dng, and the request for all RAW images has to skip index 1.
    files.insert(1, jpeg);
    const QList<SharedVxmImage> images = openInWindow(files);
    ASSERT_EQ(images.size(), 4);
    m_window->fileManager()->setCurrentFileIndex(2);

    const struct {
        RAWAdjustmentsWidget::EditorMode mode;
        QList<SharedVxmImage> expected;
        SharedVxmImage shown;
    } cases[] = {
        { RAWAdjustmentsWidget::CURRENT_IMAGE, { images[2] }, images[2] },
        { RAWAdjustmentsWidget::ALL_RAW_IMAGES, { images[0], images[2], images[3] }, images[2] },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The signal is emitted directly; that the panel's buttons send it is tested with the
        // panel.
        emit m_window->form()->RawAdjustmentsWidget->requestEditor(c.mode);
        RawEditorWindow* editor = onlyEditor();
        ASSERT_TRUE(editor);
        QList<SharedVxmImage> keys = editor->editedImages().keys();
        QList<SharedVxmImage> expected = c.expected;
        // The map yields its keys in the order of the shared pointers, which is by address and not
        // by position in the window, so both lists are sorted before they are compared.
        std::sort(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        // The editor works on copies: the map leads from the window's image to its copy, and in
        // both modes the copy of the window's current image is the one to start on.
        EXPECT_EQ(editor->fileManager()->currentImage(), editor->editedImages().value(c.shown));
        EXPECT_FALSE(m_window->isEnabled());
        // The pointer turns null only when the editor is really deleted. Closing alone would not
        // do that, and settle() runs the deferred deletion.
        QPointer<RawEditorWindow> gone(editor);
        editor->form()->cancelButton->click();
        EXPECT_TRUE(m_window->isEnabled());
        settle();
        EXPECT_FALSE(gone);
    }
}

TEST_F(RawEditingFromWindow, OpenTakesEveryCopysSettingsBackAsOneStepAndCancelKeepsThem)
{
    makeWindow();
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeDng(QStringLiteral("%1.dng").arg(i));
    const QList<SharedVxmImage> images = openInWindow(files);
    ASSERT_EQ(images.size(), 3);
    // Waits out the first load, so that its preview is not counted below as the result of the
    // accepted edit.
    ASSERT_TRUE(waitUntil([&] { return images[0]->loadStatus() == VxmImage::READY; }));

    for (const bool accept : { false, true }) {
        SCOPED_TRACE(accept ? "Open" : "Cancel");
        QList<VXMRAWParams> before;
        QList<int> steps;
        for (const SharedVxmImage& image : images) {
            // Records and step counts are taken anew in each round, and by value, so a later
            // change to an image cannot alter what it is compared with.
            before << *image->rawParams();
            steps << image->undoStack()->count();
        }
        int developed = 0;
        const QMetaObject::Connection c = rawtest::countPreviews(images[0], &developed);

        m_window->openRawEditor(images);
        RawEditorWindow* editor = onlyEditor();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(m_window->isEnabled());
        // An edit of the first and the second copy, the third left alone.
        for (int i : { 0, 1 }) {
            const SharedVxmImage copy = editor->editedImages().value(images[i]);
            auto edited = rawCopy(copy);
            // Gives the first copy 1.5 and the second 2.5. The originals must not follow until
            // Open is clicked.
            edited->fExposure = 1.5f + float(i);
            copy->setCorrectionParamsRaw(edited);
        }
        (accept ? editor->form()->openButton : editor->form()->cancelButton)->click();
        EXPECT_TRUE(m_window->isEnabled());

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const VXMRAWParams now = *images[i]->rawParams();
            // The editor's copies carry this flag set; it must not come back with the settings.
            EXPECT_FALSE(now.bPreviewQuality);
            VXMRAWParams expected = before[i];
            if (accept && i < 2)
                expected.fExposure = 1.5f + float(i);
            EXPECT_TRUE(now == expected);
            // A record equal to the one the image has makes no new state.
            const bool changed = !(expected == before[i]);
            // With Open the first two images gain one step each, and the third gains none because
            // its copy was not edited. With Cancel no count moves.
            EXPECT_EQ(images[i]->undoStack()->count(), steps[i] + (changed ? 1 : 0));
            if (changed) {
                // The old count is the index of the new step: with 1 step before, the new one is
                // at index 1.
                EXPECT_EQ(rawtest::stepText(images[i], steps[i]), QStringLiteral("RAWParams"));
            }
        }
        if (accept) {
            EXPECT_TRUE(waitUntil([&] { return developed > 0; }));
        }
        // The counter is a local of this round, so the connection that writes to it must end
        // before the round does.
        QObject::disconnect(c);
        settle();
        EXPECT_TRUE(openEditors().isEmpty());
    }
}

TEST_F(RawEditingFromWindow, AddingOffersOnlyTheGivenFilesTheEngineCanDevelop)
{
    makeWindow();
    const QList<SharedVxmImage> earlier = openInWindow({ writeDng(QStringLiteral("earlier.dng")) });
    ASSERT_EQ(earlier.size(), 1);
    // Rule 0 opens the editor without asking, which is why m_asked must still be 0 at the end.
    QSettings().setValue(QStringLiteral("AlwaysOpenRawEditor"), 0);
    const QString added = writeDng(QStringLiteral("added.dng"));
    // The second file has the right suffix but plain text inside, so choosing by name would offer
    // two files. The image opened earlier must not be offered again either.
    m_window->addFiles({ added, writeBroken(QStringLiteral("fake.dng")) }, false);
    RawEditorWindow* editor = onlyEditor();
    ASSERT_TRUE(editor);
    const QList<SharedVxmImage> offered = editor->editedImages().keys();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0]->filePath(), added);
    EXPECT_EQ(m_asked, 0);
}

TEST_F(RawEditingFromWindow, TheQuestionAndTheRememberedChoice)
{
    // An empty optional means the key is absent, before or after the call. Escape counts as Open,
    // and when remembered it stores 1 as Open does. In the two rows with a stored 0 or 1 the
    // choice contradicts the expected outcome, so a question asked by mistake would show in the
    // result too.
    const struct {
        const char* name;
        std::optional<int> stored;
        const char* choice;
        bool remember;
        bool asked;
        std::optional<int> storedAfter;
        bool opened;
    } cases[] = {
        { "develop remembered", {}, "Develop", true, true, 0, true },
        { "open remembered", {}, "Open", true, true, 1, false },
        { "escape remembered", {}, "Escape", true, true, 1, false },
        { "develop once", {}, "Develop", false, true, {}, true },
        { "open once", {}, "Open", false, true, {}, false },
        { "ask stored", 2, "Open", false, true, 2, false },
        { "always develop", 0, "Open", false, false, 0, true },
        { "never develop", 1, "Develop", false, false, 1, false },
    };
    makeWindow();
    const QList<SharedVxmImage> images = openInWindow({ writeDng(QStringLiteral("a.dng")) });
    ASSERT_EQ(images.size(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings settings;
        settings.remove(QStringLiteral("AlwaysOpenRawEditor"));
        if (c.stored)
            settings.setValue(QStringLiteral("AlwaysOpenRawEditor"), *c.stored);
        m_asked = 0;
        m_choice = c.choice;
        m_remember = c.remember;
        m_window->openRawEditorDialog(images);
        EXPECT_EQ(m_asked, c.asked ? 1 : 0);
        const QVariant after = QSettings().value(QStringLiteral("AlwaysOpenRawEditor"));
        // Presence is checked apart from the value because toInt() gives 0 for a missing key, the
        // same number as a remembered Develop.
        EXPECT_EQ(after.isValid(), c.storedAfter.has_value());
        if (c.storedAfter) {
            EXPECT_EQ(after.toInt(), *c.storedAfter);
        }
        EXPECT_EQ(openEditors().size(), c.opened ? 1 : 0);
        EXPECT_EQ(m_window->isEnabled(), !c.opened);
        // The editor has to be closed and gone before the next case, which counts open editors and
        // expects the main window enabled again.
        for (RawEditorWindow* editor : openEditors())
            editor->close();
        settle();
    }
}

TEST_F(RawEditingFromWindow, NothingToOfferOrSwitchedOffDoesNothing)
{
    for (const bool off : { false, true }) {
        SCOPED_TRACE(off);
        makeWindow(off);
        const QList<SharedVxmImage> images = openInWindow({ writeDng(QStringLiteral("b.dng")) });
        m_asked = 0;
        // The first round passes an empty list with RAW editing on; the second passes a real DNG
        // with it switched off. The two calls after it get empty lists in both rounds.
        m_window->openRawEditorDialog(off ? images : QList<SharedVxmImage>());
        m_window->openRawEditor({});
        m_window->handleRawFiles({});
        EXPECT_EQ(m_asked, 0);
        EXPECT_TRUE(openEditors().isEmpty());
        EXPECT_TRUE(m_window->isEnabled());
        m_window.reset();
        settle();
    }
}

} // namespace
