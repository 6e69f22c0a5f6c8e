/*
 * Keeps look, speed and spinning state in one widget whose setters can be called before or during
 * spinning. A private timer advances the counter that paintEvent() reads, and start() and stop()
 * are slots, so signals can drive them directly.
 */
#pragma once
// A painted busy indicator: rotating lines around a centre with an
// optional caption below. Made on a parent and kept centred on it; when
// asked, the parent is disabled while it spins.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QTimer;

class WaitingSpinnerWidget : public QWidget {
    Q_OBJECT

public:
    WaitingSpinnerWidget(QWidget* parent, bool centerOnParent = true, bool disableParentWhenSpinning = true);

    void setColor(QColor color);
    QColor color() const { return m_color; }
    void setRevolutionsPerSecond(double revolutions);
    double revolutionsPerSecond() const { return m_revolutionsPerSecond; }
    void setInnerRadius(int radius);
    int innerRadius() const { return m_innerRadius; }
    void setLineLength(int length);
    int lineLength() const { return m_lineLength; }
    void setLineWidth(int width);
    int lineWidth() const { return m_lineWidth; }
    void setNumberOfLines(int lines);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextFont(const QFont& font);
    QFont textFont() const { return m_textFont; }
    void setTextColor(QColor color);
    QColor textColor() const { return m_textColor; }

    bool isSpinning() const { return m_spinning; }

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rotate();
    void updateSize();
    void updatePosition();
    void updateTimer();

    QColor m_color { Qt::black };
    QColor m_textColor { Qt::black };
    QFont m_textFont;
    QString m_text;
    // Values under 0.01 are stored as given but timed as 0.01.
    double m_revolutionsPerSecond = 1.0;
    int m_innerRadius = 20;
    int m_lineLength = 20;
    int m_lineWidth = 4;
    // At least 1; setNumberOfLines() raises smaller values.
    int m_numberOfLines = 20;
    // The line drawn brightest, from 0 to m_numberOfLines - 1.
    int m_currentCounter = 0;
    bool m_spinning = false;
    // This flag and the next are set by the constructor and have no setter.
    bool m_centerOnParent;
    bool m_disableParentWhenSpinning;
    // A child of this widget, so Qt deletes it.
    QTimer* m_timer;
};
