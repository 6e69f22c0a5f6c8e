/*
 * Draws combo box entries as pictures with a caption on a band that darkens towards the foot.
 * addVisualItem packs both pictures into one QIcon and stores it under Qt::UserRole, where the
 * delegate's paint picks the mode by hover state. Entries without that data get just the band and
 * the caption. On opening, showPopup fits the list's frame to the box.
 */
#include "VisualComboBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

VisualComboBoxDelegate::VisualComboBoxDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Only the width follows the pixel ratio: a ratio of 2 gives 300 by 50. The size is fixed at
    // construction, so a later change of screen leaves it as it is.
    m_size = QSize(int(150 * ratio), 50);
}

QSize VisualComboBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_size;
}

void VisualComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QVariant data = index.data(Qt::UserRole);
    painter->save();
    if (data.isValid()) {
        const QIcon icon = data.value<QIcon>();
        icon.paint(painter, r, Qt::AlignCenter, hovered ? QIcon::Active : QIcon::Normal, QIcon::Off);
    }

    // Debian has no such family; the database falls back to the
    // application font.
    painter->setFont(QFontDatabase().font(QStringLiteral("SF Pro Text"), QStringLiteral("normal"), 12));

    QLinearGradient band(QPointF(r.left() + 2, r.top() + 25), QPointF(r.left() + 2, r.bottom()));
    band.setColorAt(0, QColor(42, 42, 42, 0));
    band.setColorAt(1, QColor(42, 42, 42, 255));
    painter->fillRect(QRect(QPoint(r.left() + 2, r.top() + 25), QPoint(r.right(), r.bottom())), band);

    painter->setPen(QColor(220, 220, 220));
    // QRect::right() is left + width - 1, so a 300 by 50 row at the origin gives a text area 294
    // wide and 25 high, as high as the band.
    painter->drawText(QRect(r.left() + 6, r.top() + 25, (r.right() - r.left()) - 5, (r.bottom() - r.top()) - 24),
        Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());

    if (hovered) {
        painter->setBrush(Qt::transparent);
        QPen pen(QColor(80, 192, 235), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->drawRect(QRect(QPoint(r.left() + 3, r.top() + 1), QPoint(r.right() - 4, r.bottom() - 2)));
    }
    painter->restore();
}

VisualComboBox::VisualComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new VisualComboBoxDelegate(this));
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void VisualComboBox::addVisualItem(const QString& text, const QString& activeImage, const QString& normalImage)
{
    QIcon icon;
    const QPixmap active(activeImage);
    const QPixmap normal(normalImage);
    icon.addPixmap(active, QIcon::Active, QIcon::Off);
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    // QComboBox shows an entry's decoration in the closed box; a null one leaves the text alone
    // there.
    addItem(QIcon(), text);
    setItemData(count() - 1, icon, Qt::UserRole);
}

void VisualComboBox::showPopup()
{
    QComboBox::showPopup();
    QFrame* container = findChild<QFrame*>();
    if (!container)
        return;
    // Has to follow the base call, which sizes and places the frame itself. Only x is replaced; y
    // stays as Qt chose it.
    container->resize(width(), container->height());
    container->move(mapToGlobal(QPoint(0, 0)).x(), container->y());
}
