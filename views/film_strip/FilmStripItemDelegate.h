#pragma once
// Paints the film strip's thumbnails from the process pixmap cache, answers
// their sizes and turns mouse releases over an item into its actions: save,
// close, reveal (the hover buttons) or make the file current. Presses and
// double-clicks are swallowed, so the selection only follows the open-file
// list's current file. A file that cannot be read shows, in place of its
// thumbnail, a notice with its name and the reason. GUI thread.

#include <QAbstractItemDelegate>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QSharedPointer>

class FilmStripThumbsCache;

class FilmStripItemDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static const char* const OUTLINE_COLOR;
    static const char* const OUTLINE_COLOR_SELECTED;
    static const char* const OUTLINE_COLOR_SELECTED_LUMVANE;

    FilmStripItemDelegate(QSharedPointer<FilmStripThumbsCache> cache, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The hover buttons' places for an item whose right column is right;
    // the save button's is null in the edition without it.
    static QRect saveButtonRect(int right);
    static QRect closeButtonRect(int right);
    static QRect revealButtonRect(int right);

    // The notice drawn for a file that cannot be read, at the thumbnail
    // size and the given device pixel ratio.
    static QPixmap unreadablePixmap(const QString& fileName, const QString& reason, qreal ratio);

private:
    // The picture with its corners rounded by 4 pixels; kept in the pixmap
    // cache when keep is true.
    static QPixmap roundedPixmap(const QString& key, const QPixmap& pixmap, bool keep);
    // The item outline of a picture of the size, stroked once and kept.
    QPixmap outlinePixmap(const QSizeF& size, const char* color, qreal ratio) const;

    QSharedPointer<FilmStripThumbsCache> m_cache;
    QPixmap m_loading;
    mutable QHash<QString, QPixmap> m_outlines;
};
