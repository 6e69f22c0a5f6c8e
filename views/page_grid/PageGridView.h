#pragma once
// The page grid: one page of open images, each in a page item with its
// quick-correct bar. The active item carries the current image, is framed,
// and leads the synchronisation of the shown region and of the
// before/after split while the zoom lock is on. As a parameter panel it
// writes the active item's red, green and blue quick-correct values.
// GUI thread only.

#include <QList>
#include <QRectF>
#include <QWidget>

#include "AbstractImageArea.h"
#include "ImageArea.h"
#include "QuickCorrectAction.h"
#include "VXMParamsFill.h"
#include "VxmImage.h"

class PageItemWidget;
class PresetManager;
class QGridLayout;
class SingleImageArea;

class PageGridView : public QWidget, public VXMParamsFill {
    Q_OBJECT
public:
    explicit PageGridView(QWidget* parent = nullptr);
    ~PageGridView() override;

    // The active item's inner view (ImageArea::imageArea()): a
    // SingleImageArea in single view mode, a DoubleImageArea in
    // before/after mode; null without an active item. Cast with
    // qobject_cast before use.
    QWidget* activeSingleArea() const;
    QList<ImageArea*> imageAreas() const;
    QList<PageItemWidget*> items() const { return m_items; }
    PageItemWidget* activeItem() const { return m_activeItem; }
    bool zoomLock() const { return m_zoomLock; }

    void setPresetManager(PresetManager* manager);
    void setVisibleAllQuickCorrectButtons(bool visible, bool keepSpace);
    void setVisibleActiveItemQuickCorrectButtons(bool visible, bool keepSpace);
    void toggleZoomLock(bool on) { m_zoomLock = on; }
    void setZoomMode(AbstractImageArea::ZoomMode mode);
    void unloadPage();
    void setActiveViewMode(ImageArea::ViewMode mode);
    void setQuickCorrectValue(QuickCorrectAction action, int value);

    void fillParams(QVXMParams* params) override;
    void readParams(const QVXMParams* params) override;
    void postApply(QVXMParams* params, VXMDetector* detector) override;

public slots:
    void displayImages(QList<SharedVxmImage> images, int nrColumns, int nrRows,
        ImageArea::ViewMode viewMode = ImageArea::ViewMode(0));
    void setCurrentImage(SharedVxmImage image);
    void imageAreaSelected(SingleImageArea* selection);
    void currentFileIndexChanged(int index, int pageNumber, int idxOnPage);
    void setupFaceLayers();

signals:
    void changed(bool moving);
    void quickCorrectChanged(QuickCorrectAction action, Qt::MouseButton buttonClicked,
        Qt::KeyboardModifiers modifiersHeld);
    void requestCurrentImageChange(int idxOnPage, SharedVxmImage image);
    void activeImageAreaChanged(int idxOnPage, ImageArea* newArea, ImageArea* oldArea);

protected:
    void constructPageItems(int columns, int rows, ImageArea::ViewMode viewMode);
    void setActivePageItem(int index, bool noPreviousArea);
    void appendWidgetToGrid(QWidget* widget, int columns);
    void drawSelectionRectangle(const PageItemWidget* item);
    void paintEvent(QPaintEvent* event) override;

private slots:
    void synchronizeShownRegion(QRectF shownRegion);
    void synchronizeSliderPosition(double pos);

private:
    void connectInnerArea(PageItemWidget* item);
    void connectActiveSlider();
    void forwardQuickCorrect(PageItemWidget* item, int index, QuickCorrectAction action,
        Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    SingleImageArea* innerSingleArea(const PageItemWidget* item) const;

    QList<PageItemWidget*> m_items;
    PageItemWidget* m_activeItem = nullptr;
    int m_columns = 0;
    int m_rows = 0;
    int m_autoExposure = 0;
    bool m_autoExposureShown = false;
    bool m_zoomLock = false;
    QList<SharedVxmImage> m_images;
    PresetManager* m_presetManager = nullptr;
    QGridLayout* m_layout = nullptr;
    QList<QMetaObject::Connection> m_imageConnections;
    QList<QMetaObject::Connection> m_pendingPresses;
};
