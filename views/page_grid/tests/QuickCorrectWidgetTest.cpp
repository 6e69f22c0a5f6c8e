// The quick-correct panel offscreen: clamped values, the finishing
// exposure by application name, the skip mark, silent reads, presses,
// the buttons without actions, the AI-engine case, the fold state and the
// help page.

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "Environment.h"
#include "FakeAIEngine.h"
#include "ModifierButton.h"
#include "QuickCorrectWidget.h"

namespace {

// QDesktopServices calls its handler by slot name, so this has to be a QObject with a real slot.
// As the class is defined in a source file, the moc output is included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class QuickCorrect : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        // The engine is global state, cleared before the panel is built so that no engine from
        // another test affects it.
        Environment::setAiEngine(nullptr);
        panel = std::make_unique<QuickCorrectWidget>();
    }
    void TearDown() override
    {
        // The application name belongs to the whole process, and a name set by one test would
        // change the exposure shown in the next.
        QCoreApplication::setApplicationName(QString());
    }
    template <typename T>
    T* child(const char* name)
    {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<QuickCorrectWidget> panel;
};

// The exposure is held within -100 to 150, so 200 shows as 150 and -250 as -100. Red keeps -250
// both on its button and in the filled parameters.
TEST_F(QuickCorrect, ValuesAreClampedOnlyForTheExposure)
{
    panel->setQuickCorrectValue(QC_EXPOSURE, 200);
    EXPECT_EQ(child<ModifierButton>("exposureBigButton")->text(), QStringLiteral("Exposure: 150"));
    panel->setQuickCorrectValue(QC_EXPOSURE, -250);
    EXPECT_EQ(child<ModifierButton>("exposureBigButton")->text(), QStringLiteral("Exposure: -100"));
    panel->setQuickCorrectValue(QC_RED, -250);
    EXPECT_EQ(child<ModifierButton>("redChannelButton")->text(), QStringLiteral("R: -250"));
    QVXMParams stack(1);
    panel->fillParams(&stack);
    EXPECT_EQ(stack.params->iDeltaR, -250);
}

TEST_F(QuickCorrect, FinishingExposureByApplicationName)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    // The match is case-sensitive: the lower-case spelling shows 0. The word in front is not
    // needed, as the second name works without it.
    for (const Case& c : { Case { "Vexmoor Deskline", "Exposure: 30" }, Case { "Deskline", "Exposure: 30" },
             Case { "Vexmoor deskline", "Exposure: 0" }, Case { "Vexmoor Studio", "Exposure: 0" } }) {
        QCoreApplication::setApplicationName(QString::fromLatin1(c.name));
        QVXMParams stack(1);
        // With iStrength at 0, a shown 30 can come only from iFinishExposure.
        stack.params->iStrength = 0;
        stack.params->bGroupFinishing = true;
        stack.params->bFinishExposure = true;
        stack.params->iFinishExposure = 30;
        panel->readParams(&stack);
        EXPECT_EQ(child<ModifierButton>("exposureBigButton")->text(), QString::fromLatin1(c.shown)) << c.name;
    }
}

TEST_F(QuickCorrect, ReadingIsSilentAndShowsTheSkipMark)
{
    // Counts over both reads, which switch the radio button and the skip mark on and off again. A
    // read that emitted changed() would make the window fill the stack again from values it has
    // just handed over.
    QSignalSpy changed(panel.get(), &QuickCorrectWidget::changed);
    QVXMParams stack(1);
    stack.params->bSkip = true;
    stack.params->bGroupQuickCorrect = true;
    panel->readParams(&stack);
    EXPECT_TRUE(child<QRadioButton>("quickCorrectionsRadioButton")->isChecked());
    EXPECT_TRUE(child<QPushButton>("skipButton")->isChecked());
    EXPECT_EQ(child<QPushButton>("skipButton")->text(), QStringLiteral("SKIPPED"));
    stack.params->bSkip = false;
    stack.params->bGroupQuickCorrect = false;
    panel->readParams(&stack);
    EXPECT_FALSE(child<QPushButton>("skipButton")->isChecked());
    EXPECT_EQ(child<QPushButton>("skipButton")->text(), QStringLiteral("SKIP"));
    EXPECT_EQ(changed.size(), 0);

    // An automatic exposure reported by postApply stands in for iStrength.
    stack.params->ASSOn = true;
    stack.params->iStrength = 10;
    VXMDetector detector {};
    detector.bAutoExposureDone = true;
    detector.iAutoexposure = 77;
    // postApply() keeps the detector's 77 for the next readParams(), which shows it in place of
    // the 10 in iStrength.
    panel->postApply(&stack, &detector);
    panel->readParams(&stack);
    EXPECT_EQ(child<ModifierButton>("exposureBigButton")->text(), QStringLiteral("Exposure: 77"));
}

TEST_F(QuickCorrect, PressesAndButtonsWithoutActions)
{
    std::vector<QString> events;
    QObject::connect(panel.get(), &QuickCorrectWidget::quickCorrectChanged,
        [&](QuickCorrectAction a, Qt::MouseButton b, Qt::KeyboardModifiers m) {
            events.push_back(QStringLiteral("qc%1/%2/%3").arg(int(a)).arg(int(b)).arg(int(m)));
        });
    QObject::connect(panel.get(), &QuickCorrectWidget::changed,
        [&](bool moving) { events.push_back(QStringLiteral("changed(%1)").arg(moving)); });
    emit child<ModifierButton>("greenChannelButton")->clicked(Qt::RightButton, Qt::ShiftModifier);
    // The press has to come before changed: the window acts on the press first and fills the stack
    // on changed(false). The entry holds action 3, green, and button 2, Qt::RightButton.
    EXPECT_EQ(events,
        (std::vector<QString> { QStringLiteral("qc3/2/%1").arg(int(Qt::ShiftModifier)), "changed(0)" }));

    // Without actions the buttons only switch the group on.
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    auto* radio = child<QRadioButton>("quickCorrectionsRadioButton");
    for (const char* name : { "syncButton", "copyButton", "pasteButton", "skipButton" }) {
        // Switched off before each click, so that every button proves by itself that it switches
        // the group on.
        radio->setChecked(false);
        QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton);
        EXPECT_TRUE(radio->isChecked()) << name;
    }

    QAction sync, copy, paste, skip;
    QSignalSpy synced(&sync, &QAction::triggered);
    QSignalSpy skipped(&skip, &QAction::triggered);
    // All four arguments have the same type, so the compiler does not notice a swapped order. The
    // two clicks below check the first and the last one.
    panel->setupActions(&sync, &copy, &paste, &skip);
    QTest::mouseClick(child<QPushButton>("syncButton"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("skipButton"), Qt::LeftButton);
    EXPECT_EQ(synced.size(), 1);
    EXPECT_EQ(skipped.size(), 1);
}

TEST_F(QuickCorrect, AiEngineHidesTheExposureAndFoldStateIsStored)
{
    FakeAIEngine engine;
    Environment::setAiEngine(&engine);
    QuickCorrectWidget withEngine;
    // A widget that was never shown reports its children as not visible, so without this call the
    // check below would pass with or without an engine.
    withEngine.show();
    EXPECT_FALSE(withEngine.findChild<ModifierButton*>(QStringLiteral("exposureBigButton"))->isVisible());
    // The engine lives on this test's stack, so the global pointer is cleared before it goes away.
    Environment::setAiEngine(nullptr);

    // The settings were emptied in SetUp(), so this is the unfolded default.
    auto* show = child<QToolButton>("showButton");
    EXPECT_TRUE(show->isChecked());
    show->click();
    // The fallback is true, so the check fails if the click stored nothing.
    EXPECT_FALSE(QSettings().value(QStringLiteral("ShowQuickCorrectionsTool"), true).toBool());
    EXPECT_EQ(show->arrowType(), Qt::RightArrow);
    // Built after the click, so it has to take the folded state from the settings while it is
    // constructed.
    QuickCorrectWidget folded;
    EXPECT_FALSE(folded.findChild<QToolButton*>(QStringLiteral("showButton"))->isChecked());
}

TEST_F(QuickCorrect, HelpPageAddressComesFromTheSettings)
{
    UrlCatcher catcher;
    // While the handler is set, https addresses go to the catcher and no browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // The slot is private, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel.get(), "on_helpButton_clicked");
    // The registration is process-wide and the catcher is local, so it is removed before the
    // catcher goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_TRUE(catcher.urls[0].toString().endsWith(QStringLiteral("v4-help-quickcorrectgroup.html")))
        << catcher.urls[0].toString().toStdString();
}

} // namespace

#include "QuickCorrectWidgetTest.moc"
