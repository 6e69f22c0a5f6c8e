// The home screen that stands in for the page grid while no image is open,
// image files dropped onto the window, and the Save buttons' option parts.

#include "MainWindow.h"

#include "ui_mainwindow.h"

#include "Environment.h"
#include "MainWindowOptions.h"
#include "PageGridView.h"
#include "WaitingSpinnerWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Shows a picture, a spinner or both in place of the page grid, takes in local files dropped on
// the window, and adds option parts to the Save buttons. setupHomeScreen() has to run before
// setHomeScreenVisibility(), which uses the picture item and spinner made there. Both drag
// handlers apply the same test through localFiles(), and accepted files reach addFiles() from the
// event loop.
const char kDropImage[] = ":/Style/Images/drop-image_%1.png";

// The local files among the dragged URLs.
QStringList localFiles(const QMimeData* data)
{
    QStringList files;
    // Null data or data without URLs gives an empty list, which both drag handlers treat as a
    // refusal.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

} // namespace

QString MainWindow::dropImagePath(const QString& language)
{
    // For "de" this is ":/Style/Images/drop-image_de.png"; if the language is empty or has no such
    // picture, the "en" one is used, without a check that it exists.
    const QString path = QString::fromLatin1(kDropImage).arg(language);
    if (!language.isEmpty() && QFile::exists(path))
        return path;
    return QString::fromLatin1(kDropImage).arg(QLatin1String("en"));
}

void MainWindow::setupHomeScreen()
{
    const qreal ratio = m_devicePixelRatio;
    const QPixmap picture(dropImagePath(Environment::languageIsoCode()));
    // Shown at half its pixel size on any screen: a 600x400 picture at ratio 2 stays 600x400
    // pixels but covers 300x200 logical units, and at ratio 1 it is scaled to 300x200.
    QPixmap shown = picture.scaled(int(ratio * 0.5 * picture.width()), int(ratio * 0.5 * picture.height()),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    m_dropImageItem = new QGraphicsPixmapItem(shown);
    m_dropImageItem->setTransformationMode(Qt::SmoothTransformation);

    m_homeSpinner = new WaitingSpinnerWidget(ui->homeScreen, true, true);
    m_homeSpinner->setColor(QColor(70, 210, 242));
    m_homeSpinner->setRevolutionsPerSecond(0.75);
    m_homeSpinner->setInnerRadius(20);
    m_homeSpinner->setLineLength(20);
    m_homeSpinner->setLineWidth(4);
    m_homeSpinner->hide();

    auto* scene = new QGraphicsScene(ui->homeScreen);
    scene->addItem(m_dropImageItem);
    ui->homeScreen->setScene(scene);
    // Drops go through to the window.
    ui->homeScreen->setAcceptDrops(false);
    // The viewport is a widget of its own above the view and has its own flag, so turning drops
    // off on the view alone is not enough.
    ui->homeScreen->viewport()->setAcceptDrops(false);
}

void MainWindow::setHomeScreenVisibility(bool visible, bool showDropImage, bool showSpinner)
{
    if (QGraphicsScene* scene = ui->homeScreen->scene()) {
        // Removing the item hands its ownership back from the scene, so it survives to be added
        // again. The test skips an item that an earlier call already took out.
        if (m_dropImageItem->scene())
            scene->removeItem(m_dropImageItem);
        if (showDropImage)
            scene->addItem(m_dropImageItem);
    }
    if (showSpinner) {
        m_homeSpinner->show();
        m_homeSpinner->start();
    } else {
        m_homeSpinner->hide();
        m_homeSpinner->stop();
    }
    // isHidden() reads the widget's own state, so the answer is right even before the window
    // itself is shown. Focus moves only on a real change, and repeated calls leave it where it is.
    const bool wasVisible = !ui->homeScreen->isHidden();
    ui->homeScreen->setVisible(visible);
    ui->pageGridView->setVisible(!visible);
    if (wasVisible != visible) {
        if (visible)
            ui->homeScreen->setFocus(Qt::OtherFocusReason);
        else
            ui->pageGridView->setFocus(Qt::OtherFocusReason);
    }
}

bool MainWindow::isHomeScreenBusy() const
{
    // False as well before setupHomeScreen() has made the spinner.
    return m_homeSpinner && m_homeSpinner->isSpinning();
}

// ---- Files dropped onto the window ---------------------------------------

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_options->multiImageSession && !m_colorPicking && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    // Tested again at the drop, since the state may have changed after the drag entered.
    if (!m_options->multiImageSession || m_colorPicking || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Added once the drag has ended: adding may ask about unsupported files.
    QPointer<MainWindow> self(this);
    // The list is captured by value because the event and its data are gone by the time this runs.
    QTimer::singleShot(0, this, [self, files] {
        if (self)
            self->addFiles(files, true);
    });
}

// ---- The Save buttons ------------------------------------------------------

void MainWindow::setUpSaveButtons()
{
    // Without option parts the Apply button only gets a minimum width and a style, and Save All
    // stays as it is.
    if (!m_options->saveOptionButtons) {
        ui->applyButton->setMinimumWidth(120);
        ui->applyButton->setStyleSheet(QStringLiteral("align-content-center"));
        return;
    }
    const auto addOptionsPart = [](QPushButton* button, const QString& icon, const char* separator) {
        auto* part = new QPushButton(QString(), button);
        part->setObjectName(button->objectName() + QStringLiteral("Options"));
        // Measured from the button's present width and not updated by a layout: on a 200 wide
        // button the part runs from 160 to 205, and the last 5 are cut off by the button's edge.
        // Code that changes the width later must move the part.
        part->setGeometry(button->width() - 40, 0, 45, button->height() + 2);
        part->setIcon(QIcon(icon));
        part->setIconSize(QSize(25, 25));
        part->setStyleSheet(QStringLiteral("QAbstractButton{ background:transparent; border-width: 1px; "
                                           "border-style: solid; border-color: transparent transparent "
                                           "transparent %1; padding: 0px; }")
                                .arg(QLatin1String(separator)));
        return part;
    };
    // Sizes as the style sheet draws them.
    ui->applyButton->ensurePolished();
    ui->saveAllButton->ensurePolished();
    // Widened before the part is added, because the part's position is taken from this width.
    ui->applyButton->setFixedWidth(ui->applyButton->sizeHint().width() + 40);
    QPushButton* save = addOptionsPart(ui->applyButton, QStringLiteral(":/Style/Images/save_settings_on.svg"), "black");
    // Matched by name at run time, so renaming the slot breaks this without a compile error.
    connect(save, SIGNAL(clicked()), this, SLOT(saveButtonOptionsClicked()));
    QPushButton* saveAll
        = addOptionsPart(ui->saveAllButton, QStringLiteral(":/Style/Images/save_all_settings_on.svg"), "white");
    connect(saveAll, SIGNAL(clicked()), this, SLOT(saveAllButtonOptionsClicked()));
    // The captions keep clear of the options parts on their right; a
    // negative left padding would push the Save icon out of the button.
    ui->applyButton->setStyleSheet(QStringLiteral("padding-left: 2px; padding-right: 40px;"));
    ui->saveAllButton->setStyleSheet(QStringLiteral("padding-left: 2px; padding-right: 40px;"));
    // The size hint now includes the new padding. The button only ever grows here: at width 120
    // with a hint of 150 it becomes 150, and its part moves to 110.
    if (ui->saveAllButton->width() < ui->saveAllButton->sizeHint().width()) {
        ui->saveAllButton->setFixedWidth(ui->saveAllButton->sizeHint().width());
        saveAll->move(ui->saveAllButton->width() - 40, 0);
    }
}
