#pragma once
// The quick-correct panel: the current image's exposure, red, green and
// blue quick-correct values, its skip mark, and SYNC, COPY and PASTE
// buttons that trigger the window's actions. Presses are reported, not
// applied: the window maps quickCorrectChanged to its shortcuts and fills
// the stack through fillParams on changed(false). GUI thread.

#include "GenericToolWidget.h"
#include "QuickCorrectAction.h"
#include "VXMParamsFill.h"
#include "VxmImage.h"

class QAction;
class PresetManager;
namespace Ui {
class QuickCorrectWidget;
}

class QuickCorrectWidget : public GenericToolWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit QuickCorrectWidget(QWidget* parent = nullptr);
    ~QuickCorrectWidget() override;

    void setupActions(QAction* sync, QAction* copy, QAction* paste, QAction* skip);
    void setPresetManager(PresetManager* manager) { m_presetManager = manager; }
    void setImage(SharedVxmImage image);
    void setQuickCorrectValue(QuickCorrectAction action, int value);
    void connectQCButtons();

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;
    void postApply(QVXMParams* params, VXMDetector* detector) override;

signals:
    void changed(bool moving);
    void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
        Qt::KeyboardModifiers modifiersHeld);

private slots:
    void on_quickCorrectionsRadioButton_toggled(bool checked);
    void on_helpButton_clicked();
    void on_syncButton_clicked();
    void on_copyButton_clicked();
    void on_pasteButton_clicked();
    void on_skipButton_clicked();

private:
    Ui::QuickCorrectWidget* m_ui;
    bool m_autoExposureShown = false;
    int m_autoExposure = 0;
    SharedVxmImage m_image;
    QAction* m_syncAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_pasteAction = nullptr;
    QAction* m_skipAction = nullptr;
    PresetManager* m_presetManager = nullptr;
};
