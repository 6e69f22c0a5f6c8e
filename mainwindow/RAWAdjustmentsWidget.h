#pragma once
// The RAW adjustments panel, first in the Edit tab. It shows whether the
// current image is a RAW file the decoder supports, with its camera and
// lens, holds the RAW switch and lens correction of the image's RAW
// parameters, asks for the RAW editor on the current image or on all RAW
// images, and offers the rule for opening RAW files (settings key
// AlwaysOpenRawEditor: 0 RAW editor, 1 open with the settings, 2 ask).
// For a supported image the RAW switch stays on. GUI thread.

#include <QSharedPointer>

#include "GenericToolWidget.h"

class QAction;
class QActionGroup;
class QMenu;
class Ui_RAWAdjustmentsWidget;
struct VXMRAWParams;

class RAWAdjustmentsWidget : public GenericToolWidget {
    Q_OBJECT
public:
    enum EditorMode { CURRENT_IMAGE = 0, ALL_RAW_IMAGES = 1 };
    Q_ENUM(EditorMode)

    explicit RAWAdjustmentsWidget(QWidget* parent = nullptr);
    ~RAWAdjustmentsWidget() override;

    // The two switches into the first two flags; nothing when null.
    void fillParamsRaw(QSharedPointer<VXMRAWParams> params);
    // The first two flags into the switches, emitting nothing; nothing
    // when null.
    void readParamsRaw(QSharedPointer<VXMRAWParams> params);
    void postApplyRaw(QSharedPointer<VXMRAWParams> params);
    // For every new current image: whether the decoder supports it, and
    // the names to show.
    void setRawProperties(bool supported, QString camera, QString lens);
    // A caption line for the menu, owned by the panel.
    QAction* createTextSeparator(const QString& text);

signals:
    void changed();
    void requestEditor(RAWAdjustmentsWidget::EditorMode mode);

public slots:
    void helpButtonClicked();
    void on_RawRadioButton_toggled(bool checked);

private:
    void onGroupSwitch();

    Ui_RAWAdjustmentsWidget* m_ui;
    bool m_isRawSupported = false;
    QActionGroup* m_rawFileActions;
    QAction* m_openInRawEditorAction;
    QAction* m_openWithDefaultsAction;
    QAction* m_askAction;
    QMenu* m_rawMenu;
    QAction* m_showAction;
};
