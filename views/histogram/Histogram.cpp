/*
 * Keeps the last histogram record obtained and scales its four channels of 256 bins to the
 * widget's size at each paint. fill() and clear() replace the record and call repaint(), which
 * draws at once; paintEvent() only reads it.
 */
#include "Histogram.h"

#include <cstring>

#include <QPainter>
#include <QPolygon>

#include "QVXMPlatform.h"
#include "ui_Histogram.h"

Histogram::Histogram(QWidget* parent)
    : QFrame(parent)
    , m_ui(new Ui_Histogram)
{
    // Never paint whatever the memory held before the first clear().
    std::memset(&m_histogram, 0, sizeof(m_histogram));
    m_ui->setupUi(this);
}

Histogram::~Histogram()
{
    delete m_ui;
}

void Histogram::clear()
{
    std::memset(&m_histogram, 0, sizeof(m_histogram));
    repaint();
}

void Histogram::fill(QVXMPlatform* platform, bool original, VXMCropSettings* crop)
{
    if (!platform)
        return;
    // The engine writes into a copy, so a call that fails part way leaves the displayed record
    // untouched. Zero means success.
    VXM_HISTOGRAM answer;
    std::memcpy(&answer, &m_histogram, sizeof(answer));
    if (platform->getHistogram(&answer, crop, original) != 0)
        return;
    std::memcpy(&m_histogram, &answer, sizeof(answer));
    repaint();
}

void Histogram::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setBrush(QColor(61, 61, 61));
    painter.drawRect(0, 0, w - 1, h - 1);

    // Below 256 pixels a bin would have less than one column, so a message replaces the curves.
    if (w < 256) {
        painter.setPen(QColor(117, 117, 117));
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, tr("Invalid histogram data."));
        return;
    }

    const uint8_t* channels[4] = { m_histogram.histRed, m_histogram.histGreen, m_histogram.histBlue,
        m_histogram.histLuma };
    const QColor colors[4] = { QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255) };
    // At 512 by 510 both steps are 2: bin 100 lies at x 200, and a value of 55 at y 400. A value
    // of 255 reaches the top edge.
    const float xStep = float(w) / 256.0f;
    const float yStep = float(h) / 255.0f;
    for (int c = 0; c < 4; ++c) {
        // Two bottom corners, right then left, followed by the 256 bins from left to right.
        // Closing the polygon joins the last bin to the right corner.
        QPolygon polygon(258);
        polygon.setPoint(0, w - 1, h - 1);
        polygon.setPoint(1, 0, h - 1);
        for (int i = 0; i < 256; ++i)
            polygon.setPoint(i + 2, int(xStep * float(i)), int(yStep * float(255 - channels[c][i])));
        QColor fillColor = colors[c];
        // Half transparent, so curves drawn earlier show through later ones; luminance comes last.
        fillColor.setAlpha(127);
        painter.setPen(QPen(colors[c], 1));
        painter.setBrush(fillColor);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
}
