// An AI model that could not be loaded is told to the person in the
// window, once, naming the file.

#include "MainWindow.h"

#include "Environment.h"
#include "MainWindowOptions.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The options object is handed to the window as a raw pointer and not freed here. The update check
// is switched off, so showing the window starts none.
std::unique_ptr<MainWindow> makeWindow()
{
    auto* options = new MainWindowOptions;
    options->allowUpdateCheck = false;
    options->companionMode = true;
    return std::make_unique<MainWindow>(nullptr, nullptr, options);
}

// The window offers no accessor for its box, so this walks the application's top-level widgets.
// Matching the object name as well as the type keeps other message boxes out, and a box that is
// closed but not yet deleted does not count. Null means that no such box is visible.
QMessageBox* failureBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            if (box->objectName() == QLatin1String("modelFailureBox") && box->isVisible())
                return box;
    return nullptr;
}

} // namespace

TEST(MainWindowModels, AModelThatDidNotLoadIsShownOnceWithItsFile)
{
    Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Models Test"), QStringLiteral("1"));
    Environment::setProductId("Lumvane Photo");
    QSettings().clear();
    // Drains what was reported earlier in this process. The first window below expects an empty
    // list.
    Environment::takeModelFailures();

    {
        auto window = makeWindow();
        window->show();
        QTest::qWait(100);
        EXPECT_EQ(failureBox(), nullptr) << "nothing failed";
    }

    Environment::reportModelFailure(QStringLiteral("/opt/lumvane/share/LumvaneLR/dynamic.pnn"));
    Environment::reportModelFailure(QStringLiteral("/opt/lumvane/share/LumvaneLR/aicolor.pnn"));
    {
        auto window = makeWindow();
        window->show();
        QTest::qWait(100);
        // The reports came before this window existed, so the window has to collect them itself.
        // Both go into one box.
        QMessageBox* box = failureBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_TRUE(box->informativeText().contains(QLatin1String("/opt/lumvane/share/LumvaneLR/dynamic.pnn")));
        EXPECT_TRUE(box->informativeText().contains(QLatin1String("aicolor.pnn")));
        EXPECT_FALSE(box->isModal()) << "the window stays usable";
        box->close();
        // Runs pending deleteLater calls now, so that the closed box cannot be met by the next
        // block's search.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        auto window = makeWindow();
        window->show();
        QTest::qWait(100);
        EXPECT_EQ(failureBox(), nullptr) << "told once";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
