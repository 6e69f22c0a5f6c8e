#pragma once
// The face list panel (Retouch tab, first): thumbnails of the current
// image's faces cut from the original, selection (the window zooms to the
// face), adding a face by clicking its eyes, resetting such additions and
// the control-point switch. All face data lives in the image's
// SFBFacesModel, whose signals drive the list. GUI thread.

#include "GenericToolWidget.h"
#include "SFBFace.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QRect>

class QImage;
class QListWidgetItem;
class QVXMPlatform;
class SFBFacesModel;
namespace Ui {
class FaceSelectionWidget;
}

class FaceSelectionWidget : public GenericToolWidget {
    Q_OBJECT
public:
    explicit FaceSelectionWidget(QWidget* parent = nullptr);
    ~FaceSelectionWidget() override;

    // The current image's face model; null for none. Not owned.
    void setSFBFacesModel(SFBFacesModel* model);
    // While cropping: no addition is started and no cross cursor is set.
    void setSuspendFaceAddition(bool suspend);
    // Enables or disables a list that holds faces.
    void toggleFaceSelectionEnabled(bool enabled);
    // Rebuilds the list from the model.
    void fill();
    // Expands a collapsed panel and collapses an expanded one; the header
    // button follows and the state is stored under "ShowFaceSelectionTool".
    void pressOnKeyboard();
    void updateButtonsAndCursor();

    // The face box in pixels of an image imageWidth wide cut from one
    // fullWidth wide; a full width that is not above 0 counts as the
    // image's own.
    static QRect thumbnailRect(const VXM_FACE& face, int imageWidth, float fullWidth);

    // The face list's items by face id; the list owns them.
    const QHash<int, QListWidgetItem*>& items() const { return m_items; }

signals:
    void faceSelected(QRect faceRect);
    void faceControlPointsToggled(bool on);
    void fdToggled(bool on);

public slots:
    void helpButtonClicked();
    void groupRadioButtonToggled(bool on);
    void modelFaceAdd(const SFBFace& face);
    void modelFaceUpdate(const SFBFace& face);
    void updateUiControls();

private slots:
    void on_manuallyAddFaceButton_clicked();
    void on_faceListWidget_itemSelectionChanged();
    void on_faceListWidget_itemClicked();
    void on_okManuallyFaceAddButton_clicked();
    void on_cancelManuallyFaceAddButton_clicked();
    void on_resetManuallyFaceAddButton_clicked();
    void on_controlPointsCheckBox_toggled(bool checked);

private:
    bool getFullImage(QVXMPlatform* platform, QImage& image) const;
    void fillFaceItem(QListWidgetItem* item, const SFBFace& face, const QImage& image) const;
    void addFaceItem(const SFBFace& face, const QImage& image);
    void setFoundCount(int count);
    void selectCurrent();
    void removeCrossCursor();

    Ui::FaceSelectionWidget* m_ui;
    bool m_facesChanged = false;
    bool m_addedFaceValid = false;
    QPointer<SFBFacesModel> m_model;
    QHash<int, QListWidgetItem*> m_items;
    bool m_suspended = false;
    bool m_crossCursorSet = false;
    QList<QMetaObject::Connection> m_modelConnections;
};
