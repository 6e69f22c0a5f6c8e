/*
 * A tile paints its thumbnail itself and leaves the name, star, outline and busy animation to
 * child widgets laid over or beside one placeholder. setThumbnail() turns the image's aspect ratio
 * into the placeholder's height and makes both labels follow; paintEvent() then scales the image
 * to that size and keeps the result for later paints. select() and deselect() switch the property
 * the style sheet reads and end in setLabelText(), which fits the labels to the placeholder again.
 * Presses and star clicks go out as signals.
 */
#include "ThumbnailWidget.h"

#include "ui_ThumbnailWidget.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initThumbnailViewResources()
{
    Q_INIT_RESOURCE(thumbnailview);
}

ThumbnailWidget::ThumbnailWidget(QString text, QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui_ThumbnailWidget)
    , m_text(std::move(text))
{
    // Comes before anything opens a ":/Style" path; a resource in a static library stays
    // unregistered without this call.
    initThumbnailViewResources();
    m_ui->setupUi(this);
    // One icon for every thumbnail's star: each new icon would parse both
    // pictures again.
    static const QIcon star = [] {
        QIcon icon;
        icon.addFile(QStringLiteral(":/Style/Images/star-off.svg"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QStringLiteral(":/Style/Images/star-on.svg"), QSize(), QIcon::Normal, QIcon::On);
        return icon;
    }();
    m_ui->starButton->setIcon(star);
    setLabelText(m_text);

    m_loadingLabel = new QLabel(this);
    m_movie = new QMovie(QStringLiteral(":/Style/Images/loading.svg"), QByteArray(), m_loadingLabel);
    m_loadingLabel->setMovie(m_movie);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->hide();

    // clicked(), unlike toggled(), is not emitted by setChecked(), so setStarred() stays silent.
    connect(m_ui->starButton, &QPushButton::clicked, this, [this](bool checked) {
        m_ui->starButton->setChecked(checked);
        emit favorite(checked);
    });

    m_ui->starButton->hide();
    m_ui->label->hide();
}

ThumbnailWidget::~ThumbnailWidget()
{
    delete m_ui;
}

void ThumbnailWidget::setLabelText(const QString& text)
{
    m_text = text;
    const QSize size = m_ui->thumbnailPlaceholder->size();
    m_ui->label->setFixedSize(size);
    m_ui->outlineLabel->setFixedSize(size);
    m_ui->outlineLabel->raise();
    m_ui->label->setText(text);
}

QString ThumbnailWidget::labelText() const
{
    return m_ui->label->text();
}

void ThumbnailWidget::setStarred(bool starred)
{
    m_ui->starButton->setChecked(starred);
}

bool ThumbnailWidget::isStarred() const
{
    return m_ui->starButton->isChecked();
}

void ThumbnailWidget::setThumbnail(const QImage& image)
{
    if (image.cacheKey() == m_thumbnail.cacheKey())
        return;
    m_thumbnail = image;
    // Size and pixel ratio may equal the old ones, so only a null m_scaled makes the next paint
    // scale the new image.
    m_scaled = QImage();
    if (image.width() >= 1 && image.height() >= 1) {
        const int width = m_ui->thumbnailPlaceholder->width();
        // Multiplies before dividing, as the integer quotient alone would be 0 for landscape
        // images: 132 * 4000 / 6000 gives 88.
        m_ui->thumbnailPlaceholder->setFixedHeight(width * image.height() / image.width());
        placeLoadingLabel();
        const int height = m_ui->thumbnailPlaceholder->height();
        m_ui->label->setFixedHeight(height);
        m_ui->outlineLabel->setFixedHeight(height);
    }
    update();
}

void ThumbnailWidget::setLoadingIndicator(bool on)
{
    if (on == m_loading)
        return;
    // The name starts hidden and appears with the first change of the indicator; switching the
    // indicator off leaves it visible.
    m_ui->label->show();
    m_loading = on;
    if (on) {
        placeLoadingLabel();
        m_loadingLabel->show();
        m_movie->start();
    } else {
        m_movie->stop();
        m_loadingLabel->hide();
    }
    update();
}

bool ThumbnailWidget::loadingIndicator() const
{
    return m_loading;
}

void ThumbnailWidget::placeLoadingLabel()
{
    // The busy label is in no layout here, so it has to be moved by hand whenever the placeholder
    // changes.
    m_loadingLabel->setGeometry(m_ui->thumbnailPlaceholder->geometry());
    m_loadingLabel->setAlignment(Qt::AlignCenter);
}

void ThumbnailWidget::select()
{
    setProperty("itemSelected", true);
    // A changed dynamic property does not restyle a widget by itself; unpolish and polish make the
    // style sheet's selectors match again.
    style()->unpolish(this);
    style()->polish(this);
    style()->unpolish(m_ui->outlineLabel);
    style()->polish(m_ui->outlineLabel);
    setLabelText(m_text);
}

void ThumbnailWidget::deselect()
{
    setProperty("itemSelected", false);
    style()->unpolish(this);
    style()->polish(this);
    style()->unpolish(m_ui->outlineLabel);
    style()->polish(m_ui->outlineLabel);
    setLabelText(m_text);
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit selected();
}

void ThumbnailWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A plain QWidget subclass with its own paintEvent() gets its style sheet background and
    // border only through this call.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    if (m_thumbnail.width() < 1 || m_thumbnail.height() < 1)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize target = m_ui->thumbnailPlaceholder->size();
    if (m_scaled.isNull() || target != m_scaledFor || ratio != m_scaledRatio) {
        // Scaled in device pixels: a 132 x 88 target at ratio 2 gives up to 264 x 176, which the
        // ratio set below draws at 132 x 88 again.
        m_scaled = m_thumbnail.scaled(qRound(target.width() * ratio), qRound(target.height() * ratio),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFor = target;
        m_scaledRatio = ratio;
    }
    painter.drawImage(QPointF(0, 0), m_scaled);
}
