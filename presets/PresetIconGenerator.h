#pragma once
// Draws a preset's icon from its name: the initials of the first three
// words, bold and centred, white in the off state and in the highlight
// colour in the on state, on a transparent square. Draws once; later
// changes of name, size or colour do not change the cached icon.
// Needs a QGuiApplication.

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QString>

class PresetIconGenerator {
public:
    // An invalid size (negative width or height) becomes 32 by 32.
    PresetIconGenerator(const QString& name, const QSize& size);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QSize size() const { return m_size; }
    void setSize(const QSize& size) { m_size = size; }
    // Any name QColor accepts ("#46D2F2"); an unknown one gives an invalid
    // colour.
    void setHighlightColor(const QString& color) { m_highlightColor = QColor(color); }

    QIcon icon() const;

private:
    QString m_name;
    QSize m_size;
    QColor m_highlightColor;
    mutable QIcon m_icon;
};
