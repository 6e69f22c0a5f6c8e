/*
 * Shows a foldable list of colour swatches with a label for the current colour, and fills it for
 * two fixed palettes. setColors builds a model that keeps each colour under BackgroundRole; the
 * delegate paints from that role, and selecting a row reads the colour back from it. A click on a
 * swatch emits currentColorChanged, while setCurrentColor and setCurrentRow change the display
 * silently.
 */
#include "ColorSamplerWidget.h"

#include <QPainter>
#include <QStandardItemModel>

#include "ui_ColorSamplerWidget.h"

ColorSamplerDelegate::ColorSamplerDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ColorSamplerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // The view uses one painter for many cells, so the brush and pen set here must not leak into
    // the next.
    painter->save();
    painter->setBrush(index.data(Qt::BackgroundRole).value<QBrush>());
    // The same pen draws outline and name, so both change colour under the mouse.
    const QPen pen(option.state & QStyle::State_MouseOver ? QColor(0x46, 0xd2, 0xf2) : QColor(Qt::white));
    painter->setPen(pen);
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    const QVariant text = index.data(Qt::DisplayRole);
    if (!text.isNull())
        painter->drawText(QRect(option.rect.topLeft() + QPoint(5, 20), option.rect.size()), text.toString());
    painter->restore();
}

ColorSamplerWidget::ColorSamplerWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_ColorSamplerWidget)
{
    Ui_ColorSamplerWidget* ui = m_ui;
    ui->setupUi(this);
    ui->showButton->setArrowType(Qt::LeftArrow);
    ui->colorList->hide();
    // setItemDelegate does not take ownership; the list is made the parent so that the delegate is
    // freed with it.
    ui->colorList->setItemDelegate(new ColorSamplerDelegate(ui->colorList));
    ui->colorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // clicked passes the checked state, so unfolding relies on the button being checkable.
    connect(ui->showButton, &QAbstractButton::clicked, this, [this](bool checked) {
        m_ui->colorList->setVisible(checked);
        m_ui->showButton->setArrowType(checked ? Qt::DownArrow : Qt::LeftArrow);
    });
    connect(ui->colorList, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const QColor color = index.data(Qt::BackgroundRole).value<QBrush>().color();
        setButtonColor(m_ui->showButton, color);
        // Stored before the signal goes out, so a listener that reads the current colour gets the
        // new one.
        m_currentColor = color;
        emit currentColorChanged(color);
        setCurrentRow(index.row());
    });
}

ColorSamplerWidget::~ColorSamplerWidget()
{
    delete m_ui;
}

// names may be shorter than colors; the remaining swatches get no text. The new model starts
// without a current row, while m_currentColor stays as it was.
void ColorSamplerWidget::setColors(QList<QColor> colors, QStringList names)
{
    auto* model = new QStandardItemModel(m_ui->colorList);
    for (int i = 0; i < colors.size(); ++i) {
        auto* item = new QStandardItem(i < names.size() ? names.at(i) : QString());
        item->setData(QBrush(colors.at(i)), Qt::BackgroundRole);
        item->setData(QSize(38, 38), Qt::SizeHintRole);
        model->appendRow(item);
    }
    QAbstractItemModel* old = m_ui->colorList->model();
    m_ui->colorList->setModel(model);
    // Only a model parented to the list, as those built here are, is deleted; one owned elsewhere
    // is left alone.
    if (old && old->parent() == m_ui->colorList)
        old->deleteLater();
    m_colors = colors;
    m_names = names;
}

int ColorSamplerWidget::currentRow() const
{
    const QModelIndex current = m_ui->colorList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QListView* ColorSamplerWidget::listView() const
{
    return m_ui->colorList;
}

// The colour goes to the label, without its alpha; the button is only repainted and may be null.
void ColorSamplerWidget::setButtonColor(QToolButton* button, QColor color)
{
    m_ui->currentColorLabel->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); border-radius:4px")
                                               .arg(color.red())
                                               .arg(color.green())
                                               .arg(color.blue()));
    m_ui->currentColorLabel->repaint();
    if (button)
        button->repaint();
}

void ColorSamplerWidget::setCurrentColor(QColor color)
{
    if (color == m_currentColor)
        return;
    // A freely set colour is not looked up among the swatches, so no row stays current, even if
    // one has that colour.
    m_ui->colorList->setCurrentIndex(QModelIndex());
    setButtonColor(m_ui->showButton, color);
    m_currentColor = color;
}

void ColorSamplerWidget::setCurrentRow(int index)
{
    QAbstractItemModel* model = m_ui->colorList->model();
    // A row outside the model gives an invalid index: nothing is current, and the colour becomes
    // that of a default QBrush, black.
    const QModelIndex row = model ? model->index(index, 0) : QModelIndex();
    m_ui->colorList->setCurrentIndex(row);
    const QColor color = row.data(Qt::BackgroundRole).value<QBrush>().color();
    setButtonColor(m_ui->showButton, color);
    m_currentColor = color;
}

BlushWidget::BlushWidget(QWidget* parent)
    : ColorSamplerWidget(parent)
{
    QListView* list = listView();
    list->setFlow(QListView::LeftToRight);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setSpacing(0);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With no spacing, four cells of 38 pixels take 152, so the twelve swatches can wrap into rows
    // of four if the frame leaves room.
    list->setFixedWidth(153);
    QList<QColor> colors;
    for (const char* name : { "#e3815c", "#df8f76", "#e88774", "#cb8878", "#bd6966", "#d17e76", "#cf7f83", "#e57ebd",
                              "#996955", "#ac3869", "#f97783", "#e4789a" })
        colors.append(QColor(QLatin1String(name)));
    setColors(colors, QStringList());
}

FoundationWidget::FoundationWidget(QWidget* parent)
    : ColorSamplerWidget(parent)
{
    QListView* list = listView();
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(false);
    list->setSpacing(0);
    // Five unwrapped cells of 38 pixels take 190 of the 206 in height.
    list->setFixedSize(153, 206);
    // Colours and names are matched by position, so both lists must keep the same order.
    setColors({ QColor(0xf6, 0xd5, 0xd3), QColor(0xd6, 0x9b, 0x92), QColor(0xfc, 0x88, 0x6e), QColor(0xb0, 0x54, 0x49),
                QColor(0xe4, 0x90, 0x70) },
              { tr("White"), tr("Pale"), tr("Warm"), tr("Tan"), tr("Foundation") });
}
