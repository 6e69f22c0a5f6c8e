// The editing window on the screen it is run on (the tests run it on
// virtual screens of 1280 x 800 and 1920 x 1080), scaled for the screen's
// dots per inch as the programs do, with a photograph open: sized to the
// screen as the programs size it, the window lies on the screen, and every
// control of Quick Edit (the first screen) in the right column, the top
// bar and the footer lies inside the window and inside the widgets that
// hold it, with room for its text; the footer's buttons keep apart. So do
// the rows of Detailed Edit's colour panel, in height too, and the
// graduated filter's side buttons read clearly whichever side is chosen.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "BuiltInResources.h"
#include "Environment.h"
#include "MainWindowOptions.h"
#include "MainWindowResources.h"
#include "OpenFileManager.h"
#include "VxmImage.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace {

// Before the application object exists: scaling as the programs set it.
const bool kProgramScaling = [] {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    return true;
}();

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLabel*>(w)
        || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w);
}

std::string describe(const QWidget* w, const QRect& r)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QStringLiteral("%1 %2 \"%3\" at %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The width a control's text takes, 0 without text. Push buttons: the
// text and icon (the style's minimum button width is no need of the text);
// other controls: their size hint; word-wrapped labels need nothing.
int textWidthNeeded(const QWidget* w)
{
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return 0;
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + icon;
    }
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    return 0;
}

// The width a control gives its text: a push button's contents inside its
// padding and frame, otherwise its whole width.
int textRoom(const QWidget* w)
{
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    return w->width();
}

// The height a control's text takes, 0 without text: a word-wrapped
// label's lines at its width, otherwise the size hint's height.
int textHeightNeeded(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return 0;
        return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text().isEmpty() ? 0 : button->sizeHint().height();
    return 0;
}

// What of the controls under root is cut: outside the window, cut off by
// an ancestor (a scroll area may hide it vertically: it scrolls), or
// narrower (with checkHeights also lower) than its text needs.
QStringList cutControls(const QWidget* root, const QWidget* window, bool checkHeights = false)
{
    QStringList cut;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !isControl(w) || w->width() <= 0 || w->height() <= 0)
            continue;
        // Parts of composite controls (a spin box's line edit) go with them.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget())
            || qobject_cast<const QComboBox*>(w->parentWidget()))
            continue;
        const QRect r = inWindow(w, window);
        if (!window->rect().contains(r)) {
            cut << QStringLiteral("outside the window: ") + QString::fromStdString(describe(w, r));
            continue;
        }
        // What a scroll area shows of the control, for the holders above it.
        QRect seen = r;
        for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget()) {
            const QRect holder = inWindow(up, window);
            const bool scrolls = qobject_cast<const QAbstractScrollArea*>(up->parentWidget())
                && up == static_cast<const QAbstractScrollArea*>(up->parentWidget())->viewport();
            if (scrolls) {
                seen.setTop(std::max(seen.top(), holder.top()));
                seen.setBottom(std::min(seen.bottom(), holder.bottom()));
                if (seen.isEmpty())
                    break;
            }
            if (!holder.contains(seen)) {
                cut << QStringLiteral("cut by %1: ").arg(up->objectName()) + QString::fromStdString(describe(w, r));
                break;
            }
        }
        const int need = textWidthNeeded(w), room = textRoom(w);
        if (need > room + 1)
            cut << QStringLiteral("text wider than its room (%1 > %2): ").arg(need).arg(room)
                + QString::fromStdString(describe(w, r));
        if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w); spin && spin->sizeHint().width() > w->width() + 1)
            cut << QStringLiteral("number wider than its box: ") + QString::fromStdString(describe(w, r));
        if (checkHeights) {
            const int tall = textHeightNeeded(w);
            if (tall > w->height() + 1)
                cut << QStringLiteral("text taller than its room (%1 > %2): ").arg(tall).arg(w->height())
                    + QString::fromStdString(describe(w, r));
        }
    }
    return cut;
}

// The most frequent colour of an area of a picture: a control's ground.
QColor groundOf(const QImage& picture, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

// The contrast ratio (1 .. 21, as for web text) between the ground of an
// area and the pixel that differs most from it in luminance: its text.
double textContrast(const QImage& picture, const QRect& area)
{
    const auto luminance = [](QRgb p) {
        const auto linear = [](int c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
    };
    const double ground = luminance(groundOf(picture, area).rgb());
    double text = ground;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const double l = luminance(picture.pixel(x, y));
            if (std::abs(l - ground) > std::abs(text - ground))
                text = l;
        }
    return (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
}

class ProgramLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Main Window Fit Test"), QStringLiteral("1"));
        Environment::setProductId("Lumvane Photo");
        QSettings().clear();
        initMainWindowResources();
        // The programs' own style sheet, as they set it.
        qInitResources_resources();
        QFile sheet(QStringLiteral(":/Style/lumvane.css"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        QByteArray css = sheet.readAll();
        if (css.indexOf('\0') >= 0)
            css.truncate(css.indexOf('\0'));
        qApp->setStyleSheet(QString::fromUtf8(css));
        MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
        // The build's bin folder, a work folder of the test's own and the
        // programs' file types.
        ASSERT_TRUE(m_work.isValid());
        Environment::setBinDirectory(QStringLiteral(LUMVANE_BIN_DIR));
        Environment::setWorkDirectory(m_work.path());
        Environment::setSupportedFileTypes({ "JPEG", "TIF", "BMP", "PNG" });
    }
    void TearDown() override
    {
        MainWindow::setModalRunner({});
        qApp->setStyleSheet(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_work;
};

} // namespace

class MainWindowFit : public ProgramLook, public ::testing::WithParamInterface<QSize> {
};

class MainWindowDialogs : public ProgramLook {
};

// The window on a photograph, loaded, shown at the screen's size.
class MainWindowPanels : public ProgramLook {
protected:
    void openWindow()
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString path = m_work.filePath(QStringLiteral("photo.jpg"));
        QImage photo(600, 400, QImage::Format_RGB888);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        ASSERT_TRUE(photo.save(path, "JPEG", 90));
        auto* options = new MainWindowOptions;
        options->allowUpdateCheck = false;
        options->preloadOnPageLoad = true;
        options->multiImageSession = true;
        options->showCrop = true;
        options->files = QStringList(path);
        m_window = std::make_unique<MainWindow>(nullptr, nullptr, options);
        fitWindowToScreen(m_window.get());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        ASSERT_EQ(m_window->fileManager()->images().size(), 1);
        const SharedVxmImage image = m_window->fileManager()->images().first();
        for (int i = 0; i < 1500 && image->loadStatus() != VxmImage::READY; ++i)
            QTest::qWait(20);
        ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    }
    void TearDown() override
    {
        m_window.reset();
        ProgramLook::TearDown();
    }

    // The window as drawn, with widget's area in its pixels.
    QImage shot(const char* name) const
    {
        QTest::qWait(100);
        QApplication::processEvents();
        const QImage picture = m_window->grab().toImage();
        if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
            picture.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS"))
                + QStringLiteral("/%1-%2x%3.png")
                      .arg(QLatin1String(name))
                      .arg(QGuiApplication::primaryScreen()->size().width())
                      .arg(QGuiApplication::primaryScreen()->size().height()));
        return picture;
    }
    QRect pixelsOf(const QWidget* w, const QImage& picture) const
    {
        const QRect r = inWindow(w, m_window.get());
        const qreal ratio = picture.devicePixelRatio();
        return QRect(r.topLeft() * ratio, r.size() * ratio);
    }

    std::unique_ptr<MainWindow> m_window;
};

// A photograph, and a 1 x 1 image (shown at a zoom of many thousand per
// cent, the widest read-out of the top bar).
TEST_P(MainWindowFit, QuickEditFitsTheScreen)
{
    ASSERT_TRUE(kProgramScaling);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    std::cout << "screen " << screen->size().width() * screen->devicePixelRatio() << " x "
              << screen->size().height() * screen->devicePixelRatio() << " pixels at ratio "
              << screen->devicePixelRatio() << "\n";
    const QString path = m_work.filePath(QStringLiteral("photo.jpg"));
    QImage photo(GetParam(), QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    ASSERT_TRUE(photo.save(path, "JPEG", 90));

    // The standalone program's options (no update check here).
    auto* options = new MainWindowOptions;
    options->allowUpdateCheck = false;
    options->preloadOnPageLoad = true;
    options->multiImageSession = true;
    options->showCrop = true;
    options->showSaveAll = false;
    options->files = QStringList(path);
    MainWindow window(nullptr, nullptr, options);
    Ui_MainWindow* ui = window.form();
    // The programs check for updates and show this button.
    ui->shcButtonMainwindow->show();
    fitWindowToScreen(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.fileManager()->images().size(), 1);
    const SharedVxmImage image = window.fileManager()->images().first();
    for (int i = 0; i < 1500 && image->loadStatus() != VxmImage::READY; ++i)
        QTest::qWait(20);
    ASSERT_EQ(image->loadStatus(), VxmImage::READY);
    ui->modeButtonSimple->click();
    QTest::qWait(100);
    QApplication::processEvents();

    if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
        window.grab().save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS"))
            + QStringLiteral("/quick-edit-%1x%2-photo%3.png")
                  .arg(screen->size().width())
                  .arg(screen->size().height())
                  .arg(GetParam().width()));
    EXPECT_LE(window.minimumSizeHint().width(), available.width());
    EXPECT_LE(window.minimumSizeHint().height(), available.height());
    EXPECT_TRUE(available.contains(window.geometry()))
        << "window " << window.width() << "x" << window.height() << " on " << available.width() << "x"
        << available.height();
    ASSERT_TRUE(ui->right_toolbar->isVisible());
    EXPECT_TRUE(window.rect().contains(inWindow(ui->right_toolbar, &window)));
    for (QWidget* part : { static_cast<QWidget*>(ui->right_toolbar), static_cast<QWidget*>(ui->top_toolbar),
             static_cast<QWidget*>(ui->navGroupBox) }) {
        const QStringList cut = cutControls(part, &window);
        EXPECT_TRUE(cut.isEmpty()) << part->objectName().toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }

    // The footer: version and manager buttons side by side, apart.
    const QRect about = inWindow(ui->aboutButton, &window), manager = inWindow(ui->shcButtonMainwindow, &window);
    EXPECT_GE(manager.left() - about.right(), 8) << "the version runs into the manager button";
    const QStringList footer = cutControls(ui->aboutButton->parentWidget(), &window);
    EXPECT_TRUE(footer.isEmpty()) << footer.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Photos, MainWindowFit, ::testing::Values(QSize(900, 600), QSize(1, 1)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

// Every dialog the editing window opens in Quick Edit fits its controls'
// texts, and the buttons of message boxes and the file dialog, and the file
// dialog's column headers, are dark under their light text.
TEST_F(MainWindowDialogs, FitAndAreReadable)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString path = m_work.filePath(QStringLiteral("photo.jpg"));
    QImage photo(300, 200, QImage::Format_RGB888);
    photo.fill(QColor(120, 90, 60));
    ASSERT_TRUE(photo.save(path, "JPEG", 90));
    QSettings().setValue(QStringLiteral("LastOpenPath"), path);

    auto* options = new MainWindowOptions;
    options->allowUpdateCheck = false;
    options->multiImageSession = true;
    options->showCrop = true;
    options->files = QStringList(path);
    MainWindow window(nullptr, nullptr, options);
    fitWindowToScreen(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 1500 && !window.currentImage(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(window.currentImage());

    QStringList seen;
    MainWindow::setModalRunner([&](QDialog* dialog) {
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(200);
        const QString name = dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                            : dialog->objectName();
        seen << name;
        const QImage picture = dialog->grab().toImage();
        if (qEnvironmentVariableIsSet("LUMVANE_SHOTS"))
            picture.save(QString::fromLocal8Bit(qgetenv("LUMVANE_SHOTS")) + QStringLiteral("/dialog-%1.png").arg(name));
        const QStringList cut = cutControls(dialog, dialog);
        EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
        const qreal ratio = picture.devicePixelRatio();
        auto areaOf = [&](const QWidget* w) {
            const QRect r = inWindow(w, dialog);
            return QRect((r.topLeft() * ratio), (r.size() * ratio)).adjusted(2, 2, -2, -2);
        };
        for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* button : box->buttons())
                if (button->isVisible())
                    EXPECT_LT(groundOf(picture, areaOf(button)).lightness(), 110)
                        << name.toStdString() << ": button " << button->text().toStdString();
        for (const QHeaderView* header : dialog->findChildren<QHeaderView*>())
            if (header->isVisible())
                EXPECT_LT(groundOf(picture, areaOf(header)).lightness(), 110) << name.toStdString() << ": header";
        return int(QDialog::Rejected);
    });
    window.unsupportedFilesDialog(QString());
    window.openFilesDialog();
    window.form()->aboutButton->click();
    window.createPreset(nullptr, QString());
    MainWindow::setModalRunner([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_EQ(seen.size(), 4) << seen.join(QLatin1Char(' ')).toStdString();
}

// Detailed Edit's colour panel, opened: every row shows its whole text,
// the two-line label and the Standard / Vivid choice included.
TEST_F(MainWindowPanels, ColorPanelOfDetailedEditFits)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    Ui_MainWindow* ui = m_window->form();
    ui->modeButtonEdit->click();
    ui->toolTabWidget->setCurrentIndex(0);
    QWidget* panel = ui->colorWidget;
    auto* open = panel->findChild<QToolButton*>(QStringLiteral("showButton"));
    ASSERT_NE(open, nullptr);
    if (!open->isChecked())
        open->click();
    QApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());
    ui->scrollAreaEdit->ensureWidgetVisible(panel->findChild<QWidget*>(QStringLiteral("FoliageLabel")), 0, 0);
    shot("detailed-edit-color");
    const QStringList cut = cutControls(panel, m_window.get(), true);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The graduated filter's sides: the chosen one and the other both read
// clearly on their grounds, whichever is chosen.
TEST_F(MainWindowPanels, GraduatedFilterSidesAreReadable)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    Ui_MainWindow* ui = m_window->form();
    ui->modeButtonColorGrade->click();
    ui->toolTabWidgetColor->setCurrentIndex(1);
    QWidget* panel = ui->graduatedFilterWidget;
    auto* enable = panel->findChild<QRadioButton*>(QStringLiteral("graduatedFilterRadioButton"));
    ASSERT_NE(enable, nullptr);
    if (!enable->isChecked())
        enable->click();
    auto* inside = panel->findChild<QPushButton*>(QStringLiteral("insideButton"));
    auto* outside = panel->findChild<QPushButton*>(QStringLiteral("outsideButton"));
    ASSERT_TRUE(inside && outside);
    // White on the accent blue of the chosen mode button reaches 2.9; the
    // same label on the light fill of an unstyled checked button about 1.0.
    const double kReadable = 2.5;
    for (const char* kind : { "radialGradientButton", "linearGradientButton" }) {
        panel->findChild<QPushButton*>(QLatin1String(kind))->click();
        ui->scrollAreaFinishing->ensureWidgetVisible(inside);
        for (QPushButton* chosen : { inside, outside }) {
            chosen->click();
            ASSERT_TRUE(chosen->isChecked());
            const QString name = QStringLiteral("graduated-%1").arg(chosen->text().toLower());
            const QImage picture = shot(name.toLatin1().constData());
            for (QPushButton* side : { inside, outside }) {
                ASSERT_TRUE(side->isVisible() && side->isEnabled());
                EXPECT_GE(textContrast(picture, pixelsOf(side, picture).adjusted(2, 2, -2, -2)), kReadable)
                    << side->text().toStdString() << (side == chosen ? " (chosen)" : "");
            }
        }
    }
}
