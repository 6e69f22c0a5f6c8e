/*
 * Builds the main window form on a plain QMainWindow and compares the result with tables of
 * expected names, texts, shortcuts, menus and panels. No application logic is attached, so the
 * reactions seen after a click come from the form itself. A second form, set up under a test
 * translator, shows which shortcuts can be translated, and a third shows that an existing window
 * name survives. The last test leaves the form aside: it paints VerticalLabel into an image and
 * works out the direction and alignment of the text from where the dark pixels lie.
 */
#include "ui_mainwindow.h"

#include "Environment.h"
#include "MainWindowResources.h"
#include "VerticalLabel.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>
#include <gtest/gtest.h>

namespace {

// Each test gets a newly built window and form, so check marks and hidden states left by one test
// do not reach the next.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Form Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        // Runs ahead of setupUi so that the resources are in place when the form creates its icons
        // and pictures.
        initMainWindowResources();
        m_window.reset(new QMainWindow);
        m_ui.reset(new Ui_MainWindow);
        m_ui->setupUi(m_window.get());
    }

    QAction* action(const char* name) const
    {
        QAction* found = m_window->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The window owns its child widgets through Qt's parent chain, while the form holds plain
    // pointers to them. Members are destroyed in reverse order, so the form goes first and its
    // pointers do not outlive the widgets.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<Ui_MainWindow> m_ui;
};

// The title of the menu that lists the action, or "" for none.
QString menuOf(const Ui_MainWindow& ui, QAction* action)
{
    // The result is the menu's object name, such as "menuFile", and the first menu that lists the
    // action wins.
    for (QMenu* menu : { ui.menuFile, ui.menuEdit, ui.menuView, ui.menuHelp })
        if (menu->actions().contains(action))
            return menu->objectName();
    // A null QString compares equal to the "" that the table holds for actions outside the four
    // menus.
    return QString();
}

TEST_F(MainFormTest, ActionsInOrderWithTextsShortcutsAndMenus)
{
    struct Row {
        const char* name;
        const char* text;
        const char* shortcut;
        const char* menu;
        bool checkable;
        bool enabled;
    };
    // The order is that of creation, not that of the menus, so inserting an action into the form
    // shifts the rows after it. Two entries read "Product Guide": actionUserManual is in the Help
    // menu, actionProduct_Guide is in none.
    const Row rows[] = {
        { "actionAbout", "&About", "", "menuHelp", false, true },
        { "actionOpen", "&Open...", "Ctrl+O", "menuFile", false, true },
        { "actionOpenFolder", "Op&en Folder", "Ctrl+Alt+O", "menuFile", false, true },
        { "actionSync", "S&ync Settings Forward", "Ctrl+Shift+V", "menuEdit", false, true },
        { "actionSyncAll", "Sync Settings To A&ll", "Ctrl+Alt+V", "menuEdit", false, true },
        { "actionCopySettings", "&Copy Settings", "Ctrl+C", "menuEdit", false, true },
        { "actionPasteSettings", "&Paste Settings", "Ctrl+V", "menuEdit", false, false },
        { "actionPrint", "&Print...", "Ctrl+P", "menuFile", false, true },
        { "actionSingleView", "&Single View", "Alt+1", "menuView", false, true },
        { "actionDualView", "&Dual View", "Alt+2", "menuView", false, true },
        { "actionFirstImage", "&First Image", "Ctrl+Shift+Left", "menuView", false, true },
        { "actionPreviousPage", "&Previous Image", "Ctrl+Left", "menuView", false, true },
        { "actionNextPage", "&Next Image", "Ctrl+Right", "menuView", false, true },
        { "actionLastImage", "&Last Image", "Ctrl+Shift+Right", "menuView", false, true },
        { "actionUserManual", "Product Guide", "", "menuHelp", false, true },
        { "actionGetSupport", "Get &Support", "", "menuHelp", false, true },
        { "actionSave", "&Save", "Ctrl+S", "menuFile", false, true },
        { "actionSaveAs", "S&ave As...", "Ctrl+Shift+S", "menuFile", false, true },
        { "actionClose", "&Close", "Ctrl+W", "menuFile", false, true },
        { "actionCloseAll", "C&lose All", "Ctrl+Shift+W", "menuFile", false, true },
        { "actionShow_Face_Detection", "Face, Blink, Smile Detection", "Ctrl+U", "menuView", true, true },
        { "actionSaveAll", "Sa&ve All", "Ctrl+Alt+S", "menuFile", false, true },
        { "actionExport_To_API", "Export To SDK", "", "menuEdit", false, true },
        { "actionSixUpView", "&6-Up View", "Alt+3", "menuView", false, true },
        { "actionSaveAndClose", "&Save and Close", "", "menuFile", false, true },
        { "actionUndo", "Undo", "", "", false, true },
        { "actionRedo", "Redo", "", "", false, true },
        { "actionOpen_In_External_Editor", "Open In External Editor", "", "", false, true },
        { "actionFitonScreen", "Fit on Screen", "Ctrl+0", "menuView", false, true },
        { "actionZoom", "100% Zoom", "Ctrl+1", "menuView", false, true },
        { "actionTwoZoom", "200% Zoom", "Ctrl+2", "menuView", false, true },
        { "actionProduct_Guide", "Product Guide", "", "", false, true },
        { "actionLumvane_Photo_Community", "Lumvane Photo Community", "", "menuHelp", false, true },
        { "actionTerms_of_Use", "Terms of Use", "", "menuHelp", false, true },
        { "actionSplitView", "&Split View", "Alt+3", "menuView", false, true },
    };
    // The window's own actions, in the order setupUi made them.
    QList<QAction*> made;
    // children() lists direct children in the order they were added, which is what makes a
    // comparison by index possible. The cast passes over widgets and layouts, and actions without
    // a name are left out.
    for (QObject* child : m_window->children())
        if (auto* a = qobject_cast<QAction*>(child); a && !a->objectName().isEmpty())
            made << a;
    // Must stop the test on a mismatch, because the loop below uses the index of one list for the
    // other.
    ASSERT_EQ(made.size(), int(std::size(rows)));
    for (int i = 0; i < made.size(); ++i) {
        const Row& row = rows[i];
        QAction* a = made[i];
        EXPECT_EQ(a->objectName(), QLatin1String(row.name));
        EXPECT_EQ(a->text(), QLatin1String(row.text)) << row.name;
        // Both sides are compared as key sequences, not as text; an empty string gives the empty
        // sequence of an action without a shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(row.shortcut))) << row.name;
        EXPECT_EQ(menuOf(*m_ui, a), QLatin1String(row.menu)) << row.name;
        EXPECT_EQ(a->isCheckable(), row.checkable) << row.name;
        EXPECT_FALSE(a->isChecked()) << row.name;
        EXPECT_EQ(a->isEnabled(), row.enabled) << row.name;
        EXPECT_TRUE(a->icon().isNull()) << row.name;
    }
    // With this context a shortcut fires while the focus is in a widget that carries the action or
    // in one of its children. actionOpen serves as the contrast, with Qt's default that covers the
    // whole window.
    for (QAction* a : { m_ui->actionFitonScreen, m_ui->actionZoom, m_ui->actionTwoZoom })
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetWithChildrenShortcut) << a->objectName().toStdString();
    EXPECT_EQ(m_ui->actionOpen->shortcutContext(), Qt::WindowShortcut);
}

TEST_F(MainFormTest, FourMenusWithTheirItemsAndSeparators)
{
    // Writes a separator as "-", so the comparisons below fix the position of the separators as
    // well as the order of the actions.
    auto items = [](QMenu* menu) {
        QStringList names;
        for (QAction* a : menu->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    };
    QStringList bar;
    // Each entry joins the object name and the visible title of a menu, for example "menuFile
    // &File", so one comparison covers names, titles and order.
    for (QAction* a : m_ui->menubar->actions())
        bar << a->menu()->objectName() + QLatin1Char(' ') + a->text();
    EXPECT_EQ(bar, QStringList({ "menuFile &File", "menuEdit &Edit", "menuView &View", "menuHelp &Help" }));
    EXPECT_EQ(items(m_ui->menuFile),
        QStringList({ "actionOpen", "actionOpenFolder", "-", "actionSave", "actionSaveAndClose", "actionSaveAs",
            "actionSaveAll", "-", "actionClose", "actionCloseAll", "-", "actionPrint" }));
    EXPECT_EQ(items(m_ui->menuEdit),
        QStringList({ "actionCopySettings", "actionPasteSettings", "actionSync", "actionSyncAll", "-",
            "actionExport_To_API" }));
    EXPECT_EQ(items(m_ui->menuView),
        QStringList({ "actionSingleView", "actionDualView", "actionSplitView", "actionSixUpView", "-",
            "actionFirstImage", "actionPreviousPage", "actionNextPage", "actionLastImage", "-",
            "actionShow_Face_Detection", "actionFitonScreen", "actionZoom", "actionTwoZoom" }));
    EXPECT_EQ(items(m_ui->menuHelp),
        QStringList({ "actionAbout", "actionUserManual", "actionLumvane_Photo_Community", "actionGetSupport",
            "actionTerms_of_Use" }));
}

// Gives every source text of the form's context a marked translation.
class MarkingTranslator : public QTranslator {
public:
    // Without a loaded file the base class reports itself empty; the override states that there
    // are translations to be had.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
        int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // A null string means "no translation": Qt then asks other translators and finally falls
        // back to the source text. Texts of other contexts therefore stay as they are.
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        const QString source = QString::fromUtf8(sourceText);
        // Of the form's own texts, just those that begin with "Ctrl+" are changed. mid(5) cuts off
        // that prefix, so "Ctrl+V" becomes "Alt+Shift+V" and "Ctrl+Alt+O" becomes
        // "Alt+Shift+Alt+O".
        if (source.startsWith(QLatin1String("Ctrl+")))
            return QStringLiteral("Alt+Shift+") + source.mid(5);
        return QString();
    }
};

TEST_F(MainFormTest, OnlyTheFiveMarkedShortcutsFollowTheLanguage)
{
    // Taken from the fixture's form, which was set up before the translator existed, and keyed by
    // name so that the two windows can be compared action by action.
    QMap<QString, QKeySequence> before;
    for (QAction* a : m_window->findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            before[a->objectName()] = a->shortcut();

    MarkingTranslator translator;
    // Has to be installed before setupUi, because that is when the form looks up its texts and
    // gives the shortcuts to the actions.
    QCoreApplication::installTranslator(&translator);
    QMainWindow translated;
    Ui_MainWindow ui;
    ui.setupUi(&translated);
    // The second form already holds its shortcuts, so the translator can go before the checks and
    // does not affect forms built later.
    QCoreApplication::removeTranslator(&translator);

    // An action whose shortcut starts with "Ctrl+" but is not listed here, such as actionSave,
    // must keep it. That shows its shortcut is set without a lookup in the form's context.
    const QMap<QString, QString> changed = {
        { "actionOpenFolder", "Alt+Shift+Alt+O" },
        { "actionPasteSettings", "Alt+Shift+V" },
        { "actionFitonScreen", "Alt+Shift+0" },
        { "actionZoom", "Alt+Shift+1" },
        { "actionTwoZoom", "Alt+Shift+2" },
    };
    for (QAction* a : translated.findChildren<QAction*>()) {
        if (a->objectName().isEmpty())
            continue;
        const QString name = a->objectName();
        if (changed.contains(name))
            EXPECT_EQ(a->shortcut(), QKeySequence(changed[name])) << name.toStdString();
        else
            EXPECT_EQ(a->shortcut(), before[name]) << name.toStdString();
    }
}

TEST_F(MainFormTest, ViewButtonsOfTheFirstRowExcludeEachOtherTheOthersToggleAlone)
{
    // These four act as one group that starts with nothing checked; the first click selects one,
    // and from then on each click moves the selection.
    QPushButton* row0[] = { m_ui->singleViewButton, m_ui->doubleViewButton, m_ui->nUpViewButton,
        m_ui->viewResetButton };
    QPushButton* independent[] = { m_ui->zoomLockButton, m_ui->zoomToFillButton, m_ui->clippingWarningButton,
        m_ui->toggleQuickCorrectButton, m_ui->devViewButton };
    for (QPushButton* b : row0)
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // The one button of the second list that is asserted to start checked, which is why the loop
    // below compares with recorded states and not with fixed ones.
    EXPECT_TRUE(m_ui->toggleQuickCorrectButton->isChecked());

    for (QPushButton* clicked : row0) {
        clicked->click();
        for (QPushButton* b : row0)
            EXPECT_EQ(b->isChecked(), b == clicked) << clicked->objectName().toStdString() << " / "
                                                    << b->objectName().toStdString();
    }
    // Toggling the others changes nothing but themselves.
    for (QPushButton* clicked : independent) {
        // Recorded anew for each click, since the clicks of earlier rounds stay in effect.
        QMap<QPushButton*, bool> states;
        for (QPushButton* b : independent)
            states[b] = b->isChecked();
        clicked->click();
        for (QPushButton* b : independent)
            EXPECT_EQ(b->isChecked(), b == clicked ? !states[b] : states[b]) << clicked->objectName().toStdString();
        // viewResetButton was the last one clicked in the first group. If it is still checked, the
        // independent buttons do not belong to that group.
        EXPECT_TRUE(m_ui->viewResetButton->isChecked());
    }
}

TEST_F(MainFormTest, ModeButtonsAreExclusiveAndTheCheckedOneStaysChecked)
{
    QPushButton* modes[] = { m_ui->modeButtonSimple, m_ui->modeButtonEdit, m_ui->modeButtonColorGrade };
    // buttons() returns the buttons in the order they joined the group, so this checks order as
    // well as membership.
    EXPECT_EQ(m_ui->buttonGroup->buttons(), QList<QAbstractButton*>({ modes[0], modes[1], modes[2] }));
    EXPECT_TRUE(m_ui->buttonGroup->exclusive());
    EXPECT_TRUE(m_ui->modeButtonSimple->isChecked());
    for (QPushButton* clicked : modes) {
        clicked->click();
        // The second click would uncheck an ordinary checkable button. In an exclusive group it
        // has no effect, so one mode remains selected.
        clicked->click();
        for (QPushButton* b : modes)
            EXPECT_EQ(b->isChecked(), b == clicked) << clicked->objectName().toStdString();
    }
}

TEST_F(MainFormTest, NavigatorGroupFollowsItsShowButtonAndSaveAllTriggersItsAction)
{
    EXPECT_TRUE(m_ui->showButton->isChecked());
    // The window is not shown in this test, so the group's own hidden flag is read; isVisible()
    // would be false whatever the button does.
    EXPECT_FALSE(m_ui->navGroupView->isHidden());
    m_ui->showButton->click();
    EXPECT_TRUE(m_ui->navGroupView->isHidden());
    m_ui->showButton->click();
    EXPECT_FALSE(m_ui->navGroupView->isHidden());

    EXPECT_TRUE(m_ui->saveAllButton->isHidden());
    m_ui->saveAllButton->show();
    // An exact count of one also catches a button that is connected to the action twice.
    QSignalSpy triggered(m_ui->actionSaveAll, &QAction::triggered);
    m_ui->saveAllButton->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(m_ui->applyButton->isDefault());
    EXPECT_FALSE(m_ui->applyButton->autoDefault());
}

TEST_F(MainFormTest, MarkedWidgetsCarryTheFormNameAndTheirObjectName)
{
    // Test and accessibility tools can address these widgets by accessible name. The name is built
    // from the object name, as in "MainWindow/zoomSlider", so renaming a widget in the form
    // changes both.
    const char* marked[] = { "centralwidget", "top_toolbar", "zoomOutButton", "zoomInButton", "zoomIcon",
        "singleViewButton", "doubleViewButton", "nUpViewButton", "viewResetButton", "zoomLockButton",
        "zoomToFillButton", "clippingWarningButton", "toggleQuickCorrectButton", "undoButton", "redoButton",
        "tooltipResetButton", "groupBox", "closeAndSaveButton", "cancelButton", "saveAllButton", "applyButton",
        "left_toolbar", "groupBox_7", "navGroupBox", "showButton", "navigatorPushButton", "navGroupView", "label",
        "zoomSlider", "zoomLabel", "navigator", "presetWidget", "leftToolBarToggle", "centerFrame", "homeScreen",
        "pageGridView", "filmStripWidget", "statusFrame", "openFileBrowser", "syncAllButton", "syncButton",
        "rightToolBarToggle", "right_toolbar", "smartEditingWidget", "aiWidget", "colorGradeWidget", "cropWidget",
        "RawAdjustmentsWidget", "quickCorrectWidget", "toneWidget", "colorWidget", "skinToolWidget",
        "detailsWidget", "preprocessWidget", "jobPostprocessingWidget", "faceSelectionWidget", "eyesWidget",
        "faceWidget", "skinWidget", "makeupWidget", "looksViewWidget", "selectiveColorWidget",
        "graduatedFilterWidget", "finishingToolsWidget", "progressLabel", "aboutButton", "shcButtonMainwindow",
        "learnButton", "menubar", "menuHelp", "menuFile", "menuEdit", "menuView" };
    for (const char* name : marked) {
        QWidget* widget = m_window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->accessibleName(), QStringLiteral("MainWindow/") + QLatin1String(name)) << name;
    }
    // A sample of widgets that carry no accessible name, so a form that marked everything would
    // fail here.
    const char* unmarked[] = { "devViewButton", "sceneWidget", "modeButtonSimple", "SavePresetButton",
        "before_v_label", "rightBottomGroup" };
    for (const char* name : unmarked)
        EXPECT_TRUE(m_window->findChild<QWidget*>(QLatin1String(name))->accessibleName().isEmpty()) << name;
    // The window itself has no accessible name either, although it is given the object name that
    // serves as prefix for its widgets.
    EXPECT_TRUE(m_window->accessibleName().isEmpty());
    EXPECT_EQ(m_window->objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Lumvane Photo"));
    EXPECT_EQ(m_window->size(), QSize(1572, 860));
}

TEST_F(MainFormTest, PanelsSitInTheirTabsInOrder)
{
    // Follows the layout and not the child list, so the names come in the order in which the
    // panels are laid out. widget() is null for spacers and nested layouts, which are skipped.
    auto panels = [](QWidget* contents) {
        QStringList names;
        QLayout* layout = contents->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget())
                names << w->objectName();
        return names;
    };
    ASSERT_EQ(m_ui->toolTabWidget->count(), 2);
    ASSERT_EQ(m_ui->toolTabWidgetColor->count(), 2);
    EXPECT_EQ(m_ui->toolTabWidget->widget(0), m_ui->tabEdit);
    EXPECT_EQ(m_ui->toolTabWidget->widget(1), m_ui->tabRetouch);
    EXPECT_EQ(m_ui->toolTabWidgetColor->widget(0), m_ui->tabLooks);
    EXPECT_EQ(m_ui->toolTabWidgetColor->widget(1), m_ui->tabFinishing);
    EXPECT_EQ(panels(m_ui->scrollAreaWidgetContentsEdit),
        QStringList({ "RawAdjustmentsWidget", "quickCorrectWidget", "toneWidget", "colorWidget", "skinToolWidget",
            "detailsWidget", "preprocessWidget", "jobPostprocessingWidget" }));
    EXPECT_EQ(panels(m_ui->scrollAreaWidgetContentsRetouch),
        QStringList({ "faceSelectionWidget", "eyesWidget", "faceWidget", "skinWidget", "makeupWidget" }));
    EXPECT_EQ(panels(m_ui->scrollAreaWidgetContentsLooks), QStringList({ "looksViewWidget" }));
    EXPECT_EQ(panels(m_ui->scrollAreaWidgetContentsFinished),
        QStringList({ "selectiveColorWidget", "graduatedFilterWidget", "finishingToolsWidget" }));
    for (QTabWidget* tabs : { m_ui->toolTabWidget, m_ui->toolTabWidgetColor })
        for (int i = 0; i < tabs->count(); ++i) {
            // The tabs show an icon and no text, so a missing icon would leave nothing to tell
            // them apart.
            EXPECT_TRUE(tabs->tabText(i).isEmpty());
            EXPECT_FALSE(tabs->tabIcon(i).isNull());
        }
    // The two tab widgets start differently: the first on its first tab, the second on its last,
    // tabFinishing at index 1.
    EXPECT_EQ(m_ui->toolTabWidget->currentWidget(), m_ui->tabEdit);
    EXPECT_EQ(m_ui->toolTabWidgetColor->currentWidget(), m_ui->tabFinishing);
}

TEST_F(MainFormTest, AWindowThatHasANameKeepsIt)
{
    // Named before setupUi, which may supply the name "MainWindow" just to a window without one;
    // the fixture's unnamed window gets that name.
    QMainWindow named;
    named.setObjectName(QStringLiteral("PluginMainWindow"));
    Ui_MainWindow ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("PluginMainWindow"));
}

// Rows of ink (dark pixels) of a label painted on white, top to bottom.
QVector<int> inkRows(VerticalLabel& label)
{
    // The image has the label's size, so an index into the returned rows is also a y position in
    // the label.
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawChildren alone leaves out DrawWindowBackground, so the white fill remains under the text
    // and a dark theme background cannot be counted as ink.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QVector<int> rows(image.height());
    // A pixel counts as ink if its grey value is below 128; the pale edges that antialiasing
    // leaves around a letter are ignored.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++rows[y];
    return rows;
}

// Where the ink of a label lies vertically and how it is spread. Rows count downwards, so first is
// the topmost inked row and last the lowest.
struct InkSpan {
    int first = -1;
    int last = -1;
    int lowerWeight = 0; // ink in the lower half of the span
    int upperWeight = 0;
};

InkSpan span(const QVector<int>& rows)
{
    InkSpan s;
    for (int y = 0; y < rows.size(); ++y)
        if (rows[y]) {
            // The initial -1 marks that no inked row has been met yet, so first is set once while
            // last moves on with each inked row.
            if (s.first < 0)
                s.first = y;
            s.last = y;
        }
    // Halves the inked span, not the label. With ink from row 3 to row 6 the middle is 4, so rows
    // 3 and 4 count as upper and rows 5 and 6 as lower; in a span of odd length the middle row
    // goes to the upper half.
    const int middle = (s.first + s.last) / 2;
    for (int y = s.first; y <= s.last; ++y)
        (y > middle ? s.lowerWeight : s.upperWeight) += rows[y];
    return s;
}

TEST_F(MainFormTest, VerticalLabelReadsBottomToTopAndAlignsToTheEnds)
{
    QPalette palette;
    // Black text keeps the ink below the grey limit of inkRows, whatever colours the platform's
    // theme would use.
    palette.setColor(QPalette::WindowText, Qt::black);
    // A heavy letter first and light dots after it: the heavy end is where
    // reading starts.
    const QString text = QStringLiteral("W....");
    VerticalLabel right;
    right.setPalette(palette);
    right.setText(text);
    right.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Narrow and 240 rows high, which leaves room for the text to sit clearly at one end or the
    // other.
    right.resize(30, 240);
    VerticalLabel plain;
    plain.setPalette(palette);
    plain.setText(text);
    plain.resize(30, 240);

    // Text that reads upwards ends at the top, so right alignment is expected there and the
    // default at the bottom; the variables are named after those ends.
    const InkSpan top = span(inkRows(right));
    const InkSpan bottom = span(inkRows(plain));
    ASSERT_GE(top.first, 0);
    ASSERT_GE(bottom.first, 0);
    // Right alignment: at the top end; default: at the bottom end.
    EXPECT_LT(top.first, 20);
    EXPECT_GT(top.last, 0);
    // The ink must reach into the last 20 rows, that is, below row 220, just as the right-aligned
    // text must begin within the first 20.
    EXPECT_GT(bottom.last, 240 - 20);
    EXPECT_LT(bottom.first, 240);
    // The two spans may not overlap, so a label that ignored its alignment and painted both texts
    // in the same place would fail.
    EXPECT_LT(top.last, bottom.first);
    // The text is turned: taller than wide, and the first letter is lowest.
    EXPECT_GT(top.last - top.first, 20);
    // The W has far more ink than the dots. Read from the bottom up it falls into the lower half;
    // turned the other way it would fall into the upper half and both comparisons would fail.
    EXPECT_GT(top.lowerWeight, top.upperWeight);
    EXPECT_GT(bottom.lowerWeight, bottom.upperWeight);
}

} // namespace
