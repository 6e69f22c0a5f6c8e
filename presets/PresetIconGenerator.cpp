/*
 * Reduces the name to at most three initials and paints them twice, once per icon state, into one
 * QIcon that the generator keeps. Name, size and highlight colour therefore have to be set before
 * the first call of icon().
 */
#include "PresetIconGenerator.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace {

const QSize kDefaultSize(32, 32);
const QColor kTransparent(42, 42, 42, 0);

// Upper-case first letters of the first three words; words are split at
// single spaces, empty pieces dropped.
QString initials(const QString& name)
{
    // Dropping empty pieces keeps at(0) valid when spaces are doubled: "warm  soft light" gives
    // "WSL".
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < words.size() && i < 3; ++i)
        result += words[i].at(0).toUpper();
    return result;
}

QPixmap drawInitials(const QString& text, const QSize& size, const QColor& pen)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined content, so it is filled before painting.
    pixmap.fill(kTransparent);
    QPainter painter(&pixmap);
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::Bold);
    // The letter height is fixed and does not grow with the icon size.
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

PresetIconGenerator::PresetIconGenerator(const QString& name, const QSize& size)
    : m_name(name)
    , m_size(size.width() < 0 || size.height() < 0 ? kDefaultSize : size)
{
}

QIcon PresetIconGenerator::icon() const
{
    if (m_icon.isNull()) {
        const QString text = initials(m_name);
        m_icon.addPixmap(drawInitials(text, m_size, Qt::white), QIcon::Normal, QIcon::Off);
        m_icon.addPixmap(drawInitials(text, m_size, m_highlightColor), QIcon::Normal, QIcon::On);
    }
    return m_icon;
}
