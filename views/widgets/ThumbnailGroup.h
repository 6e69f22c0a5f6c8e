#pragma once
// The group box of one preset or look group in the browsers: a title row
// with an expand indicator and a two-column grid of preview widgets, and
// for a scene-category group a small apply button at the right of the
// title. The expanded state lives in the group the owner ties the box to:
// a click on the title only asks for the change (expandedChanged), the
// owner's setExpanded makes it. GUI thread.

#include <QGroupBox>
#include <QMargins>

class QPushButton;
class Ui_ThumbnailGroup;

class ThumbnailGroup : public QGroupBox {
    Q_OBJECT
public:
    static const QMargins expandedGroupMargins;
    static const QMargins collapsedGroupMargins;

    explicit ThumbnailGroup(QWidget* parent = nullptr);
    ~ThumbnailGroup() override;

    // Two columns, filled row by row.
    void addPreviewItem(QWidget* item);
    // Places the grid's widgets again in order after removals.
    void reposition();
    // A box without title is always expanded.
    void setShowTitle(bool show);
    void setPreInstalled(bool preInstalled);
    // Shows or hides the grid alone.
    void toggleGridVisibility(bool visible);

public slots:
    void setExpanded(bool expanded);
    void expand() { setExpanded(true); }
    void collapse() { setExpanded(false); }
    void setSelected(bool selected);
    void select() { setSelected(true); }
    void deselect() { setSelected(false); }
    void setIsCategoryItem(bool category);

signals:
    void selected();
    void expandedChanged(bool expanded);
    void requestCategoryPreset();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setStyleProperty(const char* name, bool value);

    Ui_ThumbnailGroup* m_ui;
    QPushButton* m_applyButton = nullptr;
    bool m_showTitle = true;
    bool m_preInstalled = false;
};
