/*
 * Draws a film strip item in layers: a picture clipped to rounded corners, an outline and, under
 * the mouse, the button icons. The item's display text is a file path and doubles as the key into
 * QPixmapCache. A miss draws a placeholder and asks the shared thumbnail cache to load the file,
 * so that a later paint or size query can find it. Painting and hit-testing take the button places
 * from the same static functions, so the two agree only while both keep using them. Mouse releases
 * leave as signals of the thumbnail cache.
 */
#include "FilmStripItemDelegate.h"

#include <cmath>

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

#include "Environment.h"
#include "FilmStripThumbsCache.h"

const char* const FilmStripItemDelegate::OUTLINE_COLOR = "#21232A";
const char* const FilmStripItemDelegate::OUTLINE_COLOR_SELECTED = "#03C7A7";
const char* const FilmStripItemDelegate::OUTLINE_COLOR_SELECTED_LUMVANE = "#e6932e";

namespace {

const int kButtonTop = 8;
const int kButtonSize = 16;
// Room around an outline's rectangle for its 2-pixel pen.
const int kOutlinePad = 2;

// The edition is told by its log file name. All three button places depend on this answer,
// directly or through closeButtonRect.
bool hasSaveButton()
{
    return Environment::logFileName() != QLatin1String("LumvaneLR");
}

// Falls back to 1.0 when there is no primary screen, so that callers can multiply and divide by
// the result.
qreal screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Parses the SVG on each call and stretches it to fill rect, in the painter's logical coordinates.
void drawSvg(QPainter* painter, const QString& path, const QRect& rect)
{
    QSvgRenderer renderer(path);
    renderer.render(painter, QRectF(rect));
}

} // namespace

FilmStripItemDelegate::FilmStripItemDelegate(QSharedPointer<FilmStripThumbsCache> cache, QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_cache(std::move(cache))
{
    m_loading = QIcon(QStringLiteral(":/Style/Images/loading.svg"))
                    .pixmap(Environment::thumbnailSize(), QIcon::Normal, QIcon::Off);
    // With a ratio of 1 the icon is measured and drawn in its own pixels, which the centring in
    // paint() relies on.
    m_loading.setDevicePixelRatio(1);
}

// For right = 199 the button covers x 179 to 194. Callers test the result with isNull() before
// drawing or hit-testing it.
QRect FilmStripItemDelegate::saveButtonRect(int right)
{
    if (!hasSaveButton())
        return QRect();
    return QRect(right - 20, kButtonTop, kButtonSize, kButtonSize);
}

// Takes the save button's place when there is none. For right = 199, x starts at 159 beside a save
// button and at 179 without it.
QRect FilmStripItemDelegate::closeButtonRect(int right)
{
    return QRect(right - (hasSaveButton() ? 40 : 20), kButtonTop, kButtonSize, kButtonSize);
}

// Sits one 20-pixel step left of the close button and moves with it. The buttons are 16 wide, so 4
// pixels stay free between neighbours.
QRect FilmStripItemDelegate::revealButtonRect(int right)
{
    return closeButtonRect(right).translated(-20, 0);
}

QPixmap FilmStripItemDelegate::unreadablePixmap(const QString& fileName, const QString& reason, qreal ratio)
{
    const QSize thumb = Environment::thumbnailSize();
    // The pixmap is sized in device pixels, but once its ratio is set the painter works in logical
    // ones: a 90 × 60 thumbnail at ratio 2 has 180 × 120 pixels and is still laid out as 90 × 60.
    QPixmap pixmap(qRound(thumb.width() * ratio), qRound(thumb.height() * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(QColor(QStringLiteral("#2B2D33")));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor accent(230, 147, 46);
    const int margin = 6;
    const int width = thumb.width() - 2 * margin;
    drawSvg(&painter, QStringLiteral(":/Style/Images/warning-on.svg"), QRect((thumb.width() - 18) / 2, 4, 18, 18));

    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(QRect(margin, 23, width, 14), Qt::AlignCenter, tr("Cannot be read"));

    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#E6E6E6")));
    painter.drawText(QRect(margin, 37, width, 14), Qt::AlignCenter,
        QFontMetrics(font).elidedText(fileName, Qt::ElideMiddle, width));

    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#B4B6BC")));
    // Three lines of reason: the film strip's scroll bar covers the bottom
    // of its items. The last line is cut with an ellipsis (the tool tip
    // holds all of it).
    const QRect reasonRect(margin, 52, width, 40);
    const QFontMetrics metrics(font);
    // With a line spacing of 13, for example, 40 / 13 gives three lines. At least one line is kept
    // even if the font is taller than the rectangle.
    const int maxLines = qMax(1, reasonRect.height() / metrics.lineSpacing());
    QStringList lines;
    QString line;
    bool cut = false;
    // Greedy word wrap: a word joins the current line while the result fits, otherwise the line is
    // stored and the word starts the next one. An empty reason yields no lines.
    for (const QString& word : reason.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word always goes on an empty line, even when it is wider than the line; it is then
        // elided when drawn.
        if (line.isEmpty() || metrics.horizontalAdvance(next) <= width) {
            line = next;
            continue;
        }
        lines << line;
        line = word;
        // The word just taken has no line left to go on, so text is certainly being dropped.
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
    }
    if (!cut && !line.isEmpty()) {
        if (lines.size() < maxLines)
            lines << line;
        else
            cut = true;
    }
    // cut is set only after a line was stored, so last() has an element to work on. The added
    // ellipsis shows that text is missing even when the last line itself fits.
    if (cut)
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" …"), Qt::ElideRight, width);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(reasonRect.left(), reasonRect.top() + i * metrics.lineSpacing(), width,
                             metrics.lineSpacing()),
            Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(lines.at(i), Qt::ElideRight, width));
    painter.end();
    return pixmap;
}

QPixmap FilmStripItemDelegate::roundedPixmap(const QString& key, const QPixmap& pixmap, bool keep)
{
    // Clipping to a rounded rectangle on every paint costs several times
    // the picture itself: the clipped copy is kept in the pixmap cache
    // beside the thumbnail, under the thumbnail's own cache key, so that a
    // new thumbnail is clipped again.
    const QString roundedKey = key + QStringLiteral("\x1frounded:%1").arg(pixmap.cacheKey());
    QPixmap rounded;
    if (QPixmapCache::find(roundedKey, &rounded))
        return rounded;
    // The copy has the same device pixels and ratio as the source, so it is drawn one for one and
    // stays sharp. The clip below is in logical units, which is why the size is divided by the
    // ratio.
    const qreal ratio = pixmap.devicePixelRatio();
    rounded = QPixmap(pixmap.size());
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), pixmap.size() / ratio), 4, 4);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    // Placeholders are made for one paint only and are not kept.
    if (keep)
        QPixmapCache::insert(roundedKey, rounded);
    return rounded;
}

QPixmap FilmStripItemDelegate::outlinePixmap(const QSizeF& size, const char* color, qreal ratio) const
{
    // An antialiased stroke costs far more than the picture itself, and all
    // items of a strip share a few outlines: each is stroked once.
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(size.width()).arg(size.height()).arg(ratio).arg(color);
    auto found = m_outlines.constFind(key);
    if (found != m_outlines.constEnd())
        return found.value();
    // Sizes vary with the pictures' widths, so the store is bounded: it is emptied as a whole once
    // it holds more than 64 outlines, and those still in use are stroked again on demand.
    if (m_outlines.size() > 64)
        m_outlines.clear();
    // Half of the 2-pixel pen falls outside the rectangle and would be cut off without the
    // padding. A 90 × 60 outline at ratio 2 becomes a pixmap of 188 × 128 device pixels.
    const QSizeF padded = size + QSizeF(2 * kOutlinePad, 2 * kOutlinePad);
    QPixmap pixmap((padded * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(QPointF(kOutlinePad, kOutlinePad), size), 4, 4);
    painter.end();
    m_outlines.insert(key, pixmap);
    return pixmap;
}

void FilmStripItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize thumb = Environment::thumbnailSize();
    const QString key = index.data(Qt::DisplayRole).toString();
    QPixmap pixmap;
    // Asked before the pixmap cache, so that a file known to be unreadable shows its notice even
    // if a thumbnail is still cached under its path.
    const QString unreadable = m_cache ? m_cache->unreadableReason(key, index.row()) : QString();
    bool cached = false;
    if (!unreadable.isEmpty()) {
        // A path that ends in a separator has an empty last part; the whole path is shown then.
        const QString name = key.split(QDir::separator()).last();
        pixmap = unreadablePixmap(name.isEmpty() ? key : name, unreadable, screenRatio());
    } else if (!(cached = QPixmapCache::find(key, &pixmap))) {
        const qreal ratio = screenRatio();
        pixmap = QPixmap(qRound(thumb.width() * ratio), qRound(thumb.height() * ratio));
        pixmap.fill(Qt::transparent);
        {
            // Both pixmaps have ratio 1 here, so the icon is centred in device pixels. The block
            // ends the painter before the pixmap's ratio is changed.
            QPainter placeholder(&pixmap);
            const QPoint offset = pixmap.rect().center() - m_loading.rect().center();
            placeholder.drawPixmap(offset, m_loading);
        }
        pixmap.setDevicePixelRatio(ratio);
        // This runs on every paint until the thumbnail arrives; the cache ignores a row that is
        // already pending.
        if (m_cache)
            m_cache->cacheImageAsync(key, index);
    }

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    const qreal ratio = pixmap.devicePixelRatio();
    const qreal pw = pixmap.width() / ratio;
    const qreal ph = pixmap.height() / ratio;
    const int left = option.rect.left();
    const int right = option.rect.right();
    // Only the horizontal place comes from option.rect. Vertical places count from y = 0, here and
    // for the buttons, so the items must form one row at the top of the view.
    const QRectF imageRect(left + 1, (thumb.height() - ph) * 0.5 + 1, pw, ph);

    // cached is true only for a picture found in the pixmap cache, so the rounded copies of
    // notices and placeholders are not stored.
    painter->drawPixmap(imageRect.topLeft(), roundedPixmap(key, pixmap, cached));

    const char* outline = OUTLINE_COLOR;
    if (option.state & QStyle::State_Selected)
        outline = Environment::isLumvane() ? OUTLINE_COLOR_SELECTED_LUMVANE : OUTLINE_COLOR_SELECTED;
    // Moving back by the padding puts the stroked rectangle at left + 1, in line with the picture.
    // The outline has the full thumbnail height, and a lower picture is centred within it.
    painter->drawPixmap(QPointF(left + 1 - kOutlinePad, 1 - kOutlinePad),
        outlinePixmap(QSizeF(pw, thumb.height()), outline, painter->device()->devicePixelRatioF()));

    if (option.state & QStyle::State_MouseOver) {
        const QRect save = saveButtonRect(right);
        if (!save.isNull())
            drawSvg(painter, QStringLiteral(":/Style/Images/save.svg"), save);
        drawSvg(painter, QStringLiteral(":/Style/Images/close.svg"), closeButtonRect(right));
        drawSvg(painter, QStringLiteral(":/Style/Images/folder_icon.svg"), revealButtonRect(right));
    }
}

// Gives a fixed size in one edition. Otherwise the width follows the picture, taken from the
// cached thumbnail, then from a remembered aspect ratio, then from the default size.
QSize FilmStripItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QSize thumb = Environment::thumbnailSize();
    if (Environment::isLumvane())
        return thumb;
    const QString key = index.data(Qt::DisplayRole).toString();
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap) && !pixmap.isNull())
        return QSize(int(pixmap.width() / pixmap.devicePixelRatio()), thumb.height());
    if (m_cache)
        m_cache->cacheImageAsync(key, index);
    // The ratio can outlive a thumbnail evicted from the pixmap cache, so the item keeps its width
    // while the picture is loaded again. For example, 1.5 at height 60 gives 90. The checks reject
    // ratios computed from a picture without width or height.
    const auto aspect = Environment::aspectsCache.constFind(key);
    if (aspect != Environment::aspectsCache.constEnd() && std::isfinite(aspect.value()) && aspect.value() > 0)
        return QSize(int(aspect.value() * thumb.height()), thumb.height());
    return thumb;
}

bool FilmStripItemDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Returning true reports the event as handled. Past this point it is a mouse release, which
    // the cast below needs.
    if (event->type() != QEvent::MouseButtonRelease) {
        event->ignore();
        return true;
    }
    const QPoint pos = static_cast<QMouseEvent*>(event)->localPos().toPoint();
    const int right = option.rect.right();
    const int row = index.row();
    FilmStripThumbsCache* cache = m_cache.data();
    if (!cache)
        return true;
    // The places are tested whether or not the buttons are painted, and a release anywhere else on
    // the item selects its file.
    const QRect save = saveButtonRect(right);
    if (!save.isNull() && save.contains(pos))
        emit cache->download_film_strip_item(row);
    else if (closeButtonRect(right).contains(pos))
        emit cache->close_film_strip_item(row);
    else if (revealButtonRect(right).contains(pos))
        emit cache->open_by_image_path(row);
    else
        emit cache->changeImage(row);
    return true;
}
