#pragma once
// One item of the page grid: an image view with a bar of quick-correct
// buttons (strength, exposure, red, green, blue) below it. GUI thread.

#include <QWidget>

#include "QuickCorrectAction.h"
#include "VxmImage.h"

class ImageArea;
class ModifierButton;
class PresetManager;
namespace Ui {
class PageItemWidget;
}

class PageItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageItemWidget(QWidget* parent = nullptr);
    ~PageItemWidget() override;

    ImageArea* imageArea() const;

    void setVxmImage(SharedVxmImage image);
    void unloadItem();
    void setPresetManager(PresetManager* manager) { m_presetManager = manager; }
    void setVisibleQuickCorrectButtons(bool visible, bool keepSpace);
    void setQuickCorrectValue(QuickCorrectAction action, int value);
    int quickCorrectValue(QuickCorrectAction action) const;
    void connectButtons();

public slots:
    void setQuickCorrectValues(SharedVxmImage image);

signals:
    void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
        Qt::KeyboardModifiers modifiersHeld);

private:
    ModifierButton* button(QuickCorrectAction action) const;

    Ui::PageItemWidget* m_ui;
    SharedVxmImage m_image;
    PresetManager* m_presetManager = nullptr;
};
