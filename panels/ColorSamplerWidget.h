#pragma once
// A fold-out list of colour swatches under a swatch of the current colour.
// A click on a swatch makes its colour current and emits
// currentColorChanged; setCurrentColor and setCurrentRow emit nothing.
// BlushWidget and FoundationWidget are samplers preloaded with the blush
// and the foundation colours. GUI thread.

#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QListView;
class QToolButton;
class Ui_ColorSamplerWidget;

class ColorSamplerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ColorSamplerDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ColorSamplerWidget : public QWidget {
    Q_OBJECT
public:
    explicit ColorSamplerWidget(QWidget* parent = nullptr);
    ~ColorSamplerWidget() override;

    // One swatch per colour; names label the swatches they reach.
    void setColors(QList<QColor> colors, QStringList names);
    QColor currentColor() const { return m_currentColor; }
    // -1 when no swatch is current.
    int currentRow() const;
    QListView* listView() const;
    void setButtonColor(QToolButton* button, QColor color);

public slots:
    void setCurrentColor(QColor color);
    // A row outside the list leaves no current swatch and shows black.
    void setCurrentRow(int index);

signals:
    void currentColorChanged(QColor color);

private:
    QColor m_currentColor;
    QList<QColor> m_colors;
    QStringList m_names;
    Ui_ColorSamplerWidget* m_ui;
};

class BlushWidget : public ColorSamplerWidget {
    Q_OBJECT
public:
    explicit BlushWidget(QWidget* parent = nullptr);
};

class FoundationWidget : public ColorSamplerWidget {
    Q_OBJECT
public:
    explicit FoundationWidget(QWidget* parent = nullptr);
};
