#include "FaceSelectionWidget.h"
#include "ui_FaceSelectionWidget.h"

#include "AppStateManager.h"
#include "Environment.h"
#include "QVXMPlatform.h"
#include "SFBFacesModel.h"
#include "WheelEventFilter.h"
#include "StoredSetting.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>

#include <cmath>
#include <string>

namespace {

const char kShowKey[] = "ShowFaceSelectionTool";
const char kInfoIcon[] = ":/Style/Images/info.svg";
const char kFullWidthKey[] = "fullWidth";
const int kFaceIdRole = Qt::UserRole;

} // namespace

FaceSelectionWidget::FaceSelectionWidget(QWidget* parent)
    : GenericToolWidget(parent)
    , m_ui(new Ui::FaceSelectionWidget)
{
    m_ui->setupUi(this);
    setFixedWidth(305);
    m_ui->faceRadioButton->hide();
    auto* wheelFilter = new WheelEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(wheelFilter);
    setGroupEnabler(m_ui->faceRadioButton);
    addEnablerGroup({ m_ui->faceListWidget });
    addEnablerGroup({ m_ui->controlPointsCheckBox });
    addEnablerGroup({ m_ui->manuallyAddFaceButton });
    m_ui->faceListWidget->setContentsMargins(0, 0, 0, 0);
    m_ui->faceListWidget->setSpacing(4);
    m_ui->faceListWidget->setWrapping(false);

    m_toolShown = QSettings().value(QLatin1String(kShowKey), false).toBool();
    m_ui->showButton->setChecked(m_toolShown);
    m_ui->showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
    m_ui->groupBox->setVisible(m_toolShown);
    connect(m_ui->showButton, &QAbstractButton::toggled, this, [this](bool on) {
        m_toolShown = on;
        m_ui->showButton->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        storedsetting::store(QLatin1String(kShowKey), on);
    });

    connect(m_ui->faceRadioButton, &QAbstractButton::toggled, this, [this](bool on) {
        emit faceControlPointsToggled(on && m_ui->controlPointsCheckBox->isChecked());
    });
    connect(m_ui->faceRadioButton, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            return;
        if (m_model && !m_model->faces().isEmpty())
            m_ui->faceRadioButton->setChecked(true);
        else
            groupRadioButtonToggled(false);
    });
    updateButtonsAndCursor();
    connect(m_ui->helpButton, &QAbstractButton::clicked, this, &FaceSelectionWidget::helpButtonClicked);
    m_ui->helpButton->hide();
    connect(AppStateManager::instance(), &AppStateManager::faceStateChanged, this,
            &FaceSelectionWidget::updateUiControls);
}

FaceSelectionWidget::~FaceSelectionWidget()
{
    removeCrossCursor();
    // The list owns its items; m_items only indexes them.
    delete m_ui;
}

void FaceSelectionWidget::setSFBFacesModel(SFBFacesModel* model)
{
    for (const QMetaObject::Connection& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    updateButtonsAndCursor();
    m_ui->faceListWidget->clearSelection();
    fill();
    if (!model)
        return;
    m_modelConnections << connect(model, &SFBFacesModel::requestFacelistChange, this, &FaceSelectionWidget::fill)
                       << connect(model, &SFBFacesModel::requestFaceAdd, this, &FaceSelectionWidget::modelFaceAdd)
                       << connect(model, &SFBFacesModel::requestFaceChange, this,
                                  &FaceSelectionWidget::modelFaceUpdate)
                       << connect(model, &SFBFacesModel::requestFaceCreationChange, this,
                                  &FaceSelectionWidget::updateButtonsAndCursor);
}

bool FaceSelectionWidget::getFullImage(QVXMPlatform* platform, QImage& image) const
{
    if (!platform || platform->getImage(image, true, true) != 0 || image.isNull())
        return false;
    int fullWidth = 0;
    int fullHeight = 0;
    if (platform->getImageProperties(nullptr, nullptr, nullptr, &fullWidth, &fullHeight) != 0)
        fullWidth = 0;
    image.setText(QLatin1String(kFullWidthKey), QString::number(fullWidth));
    return true;
}

QRect FaceSelectionWidget::thumbnailRect(const VXM_FACE& face, int imageWidth, float fullWidth)
{
    const float s = fullWidth > 0 ? float(imageWidth) / fullWidth : 1.0f;
    return QRectF(face.x * s, face.y * s, face.width * s, face.height * s).toRect();
}

void FaceSelectionWidget::fillFaceItem(QListWidgetItem* item, const SFBFace& face, const QImage& image) const
{
    const QRect box = thumbnailRect(face.face, image.width(), image.text(QLatin1String(kFullWidthKey)).toFloat());
    const int side = qRound(80 * qApp->primaryScreen()->devicePixelRatio());
    const QPixmap thumbnail = QPixmap::fromImage(
        image.copy(box).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QIcon icon;
    icon.addPixmap(thumbnail, QIcon::Normal, QIcon::Off);
    icon.addPixmap(thumbnail, QIcon::Selected, QIcon::Off);
    item->setIcon(icon);
    item->setSizeHint(QSize(92, 88));
    item->setData(kFaceIdRole, face.id);
}

void FaceSelectionWidget::addFaceItem(const SFBFace& face, const QImage& image)
{
    auto* item = new QListWidgetItem;
    fillFaceItem(item, face, image);
    m_ui->faceListWidget->addItem(item);
    m_items.insert(face.id, item);
}

void FaceSelectionWidget::setFoundCount(int count)
{
    m_ui->faceRadioButton->setText(tr("FACE SELECTION (%1 found)").arg(count));
}

void FaceSelectionWidget::fill()
{
    m_ui->faceListWidget->clear();
    m_items.clear();
    if (!m_model) {
        setFoundCount(0);
        return;
    }
    QImage image;
    if (!getFullImage(m_model->platform(), image))
        return;
    const QList<SFBFace> faces = m_model->faces();
    setFoundCount(faces.size());
    if (faces.isEmpty()) {
        // A search that failed is not a photograph without faces.
        const QString failure = m_model->searchFailure();
        auto* item = new QListWidgetItem(failure.isEmpty() ? tr("No faces detected") : tr("Detection failed"));
        if (!failure.isEmpty())
            item->setToolTip(tr("Face detection failed: %1").arg(failure));
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(280, 92));
        // The message takes a cell of its own size, not a face's.
        m_ui->faceListWidget->setGridSize(item->sizeHint());
        m_ui->faceListWidget->addItem(item);
        return;
    }
    m_ui->faceListWidget->setGridSize(QSize(80, 80));
    m_ui->faceRadioButton->setChecked(true);
    m_ui->showButton->setChecked(true);
    for (const SFBFace& face : faces) {
        if (face.editing && !face.inPlatform)
            continue;
        addFaceItem(face, image);
    }
}

void FaceSelectionWidget::selectCurrent()
{
    QListWidgetItem* item = m_ui->faceListWidget->currentItem();
    if (!m_model || !item)
        return;
    const QVariant id = item->data(kFaceIdRole);
    if (!id.isValid())
        return;
    const SFBFace face = m_model->face(id.toInt());
    if (face.isEmpty())
        return;
    emit faceSelected(QRect(face.face.x, face.face.y, face.face.width, face.face.height));
}

void FaceSelectionWidget::on_faceListWidget_itemSelectionChanged()
{
    selectCurrent();
}

void FaceSelectionWidget::on_faceListWidget_itemClicked()
{
    selectCurrent();
}

void FaceSelectionWidget::modelFaceAdd(const SFBFace& face)
{
    if (face.editing && !face.inPlatform) {
        m_addedFaceValid = face.isValid();
    } else {
        if (m_items.isEmpty())
            m_ui->faceListWidget->clear();
        QImage image;
        if (m_model && getFullImage(m_model->platform(), image)) {
            addFaceItem(face, image);
            setFoundCount(m_items.size());
            m_facesChanged = true;
        }
    }
    updateButtonsAndCursor();
}

void FaceSelectionWidget::modelFaceUpdate(const SFBFace& face)
{
    const bool adding = face.editing && !face.inPlatform;
    QListWidgetItem* item = m_items.value(face.id);
    if (!adding && item) {
        QImage image;
        if (m_model && getFullImage(m_model->platform(), image)) {
            fillFaceItem(item, face, image);
            m_facesChanged = true;
        }
        updateButtonsAndCursor();
    } else if (m_model && face.id == m_model->currentlyAddedFaceId()) {
        m_addedFaceValid = face.isValid();
        updateButtonsAndCursor();
    }
}

void FaceSelectionWidget::updateButtonsAndCursor()
{
    const bool bound = m_model;
    const bool adding = bound && m_model->isAddingFaces();
    m_ui->manuallyAddFaceButton->setVisible(!adding);
    m_ui->manuallyAddFaceButton->setEnabled(bound && !m_suspended);
    m_ui->resetManuallyFaceAddButton->setVisible(!adding && m_facesChanged);
    m_ui->resetManuallyFaceAddButton->setEnabled(bound);
    m_ui->okManuallyFaceAddButton->setVisible(adding);
    m_ui->okManuallyFaceAddButton->setEnabled(bound && !m_suspended && m_addedFaceValid);
    m_ui->cancelManuallyFaceAddButton->setVisible(adding);
    m_ui->cancelManuallyFaceAddButton->setEnabled(bound && !m_suspended);
    m_ui->instructionLabel->setVisible(adding);
    if (adding && !m_suspended) {
        const QCursor* current = QApplication::overrideCursor();
        if (!current || current->shape() != Qt::CrossCursor) {
            QApplication::setOverrideCursor(Qt::CrossCursor);
            m_crossCursorSet = true;
        }
    } else {
        removeCrossCursor();
    }
}

void FaceSelectionWidget::removeCrossCursor()
{
    if (!m_crossCursorSet)
        return;
    const QCursor* current = QApplication::overrideCursor();
    if (current && current->shape() == Qt::CrossCursor)
        QApplication::restoreOverrideCursor();
    m_crossCursorSet = false;
}

void FaceSelectionWidget::on_manuallyAddFaceButton_clicked()
{
    if (!m_model)
        return;
    m_ui->controlPointsCheckBox->setChecked(true);
    m_addedFaceValid = false;
    m_model->startFaceCreation();
}

void FaceSelectionWidget::on_okManuallyFaceAddButton_clicked()
{
    if (!m_model)
        return;
    m_model->endFaceCreation(m_model->currentlyAddedFaceId(), true);
    m_ui->controlPointsCheckBox->setChecked(true);
}

void FaceSelectionWidget::on_cancelManuallyFaceAddButton_clicked()
{
    if (m_model)
        m_model->endFaceCreation(m_model->currentlyAddedFaceId(), false);
}

void FaceSelectionWidget::on_resetManuallyFaceAddButton_clicked()
{
    if (m_model)
        m_model->reset();
    m_facesChanged = false;
    updateButtonsAndCursor();
}

void FaceSelectionWidget::on_controlPointsCheckBox_toggled(bool checked)
{
    if (!signalsBlocked())
        AppStateManager::instance()->setFaceState(true, checked, false);
}

void FaceSelectionWidget::updateUiControls()
{
    const QSignalBlocker blocker(this);
    m_ui->instructionLabel->setText(tr("<html><head/><body><p>Click on the first eye and then the second (from "
                                       "screen left to right) to manually add a face</p></body></html>"));
    const bool on = AppStateManager::instance()->controlPointsOn();
    m_ui->controlPointsCheckBox->setChecked(on);
    m_ui->instructionLabel->setVisible(on);
}

void FaceSelectionWidget::groupRadioButtonToggled(bool on)
{
    Q_UNUSED(on);
    m_ui->helpButton->setIcon(QIcon(QLatin1String(kInfoIcon)));
}

void FaceSelectionWidget::toggleFaceSelectionEnabled(bool enabled)
{
    if (!m_items.isEmpty())
        m_ui->faceListWidget->setEnabled(enabled);
}

void FaceSelectionWidget::setSuspendFaceAddition(bool suspend)
{
    m_suspended = suspend;
    updateButtonsAndCursor();
}

void FaceSelectionWidget::helpButtonClicked()
{
    QDesktopServices::openUrl(Environment::panelHelpUrl(QStringLiteral("faceselection")));
}

void FaceSelectionWidget::pressOnKeyboard()
{
    m_toolShown = !m_toolShown;
    m_ui->showButton->setChecked(m_toolShown);
    m_ui->showButton->setArrowType(m_toolShown ? Qt::DownArrow : Qt::RightArrow);
    QSettings().setValue(QLatin1String(kShowKey), m_toolShown);
}
