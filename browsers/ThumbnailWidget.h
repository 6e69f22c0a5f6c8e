#pragma once
// One tile of the thumbnail grids: a thumbnail 132 pixels wide, the item's
// name, a favourite star and a busy animation while the thumbnail renders.
// The selected outline comes from the thumbnail-view style sheet through
// the dynamic property "itemSelected". The tile knows no item model; the
// views feed it and listen to favorite() and selected().

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QMovie;
class Ui_ThumbnailWidget;

class ThumbnailWidget : public QWidget {
    Q_OBJECT
public:
    ThumbnailWidget(QString text, QWidget* parent);
    ~ThumbnailWidget() override;

    void setLabelText(const QString& text);
    QString labelText() const;

    // Sets the star without emitting favorite().
    void setStarred(bool starred);
    bool isStarred() const;

    // The same image again (equal cache key) changes nothing. A non-empty
    // image sets the placeholder's height from its aspect ratio at the
    // tile's width; a null one keeps the sizes.
    void setThumbnail(const QImage& image);
    void setLoadingIndicator(bool on);
    bool loadingIndicator() const;

    void select();
    void deselect();

signals:
    void favorite(bool starred);
    void selected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeLoadingLabel();

    Ui_ThumbnailWidget* m_ui;
    QString m_text;
    QImage m_thumbnail;
    bool m_loading = false;
    QLabel* m_loadingLabel;
    QMovie* m_movie;
    // The thumbnail scaled to the placeholder, kept until the thumbnail,
    // the placeholder's size or the pixel ratio change.
    QImage m_scaled;
    QSize m_scaledFor;
    qreal m_scaledRatio = 0;
};
