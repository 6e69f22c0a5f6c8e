#include "FileListMessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace {

// The list's share of the screen's available area: half its height, the
// other half left to the rest of the box (title, text, buttons, margins),
// and two fifths of its width, at most kWidestList, which keeps the box
// within the width QMessageBox gives itself on any screen.
const int kWidthShareNum = 2;
const int kWidthShareDen = 5;
const int kWidestList = 880;
const int kNarrowestList = 240;

} // namespace

FileListMessageBox::FileListMessageBox(Icon icon, const QString& title, const QString& text, const QString& list,
    StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
    , m_list(new QPlainTextEdit(this))
{
    setInformativeText(list);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setReadOnly(true);
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_list->hide();
}

void FileListMessageBox::showEvent(QShowEvent* event)
{
    placeList();
    // Sizes the box from its layout, then places it on the screen.
    QMessageBox::showEvent(event);
}

void FileListMessageBox::placeList()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"), Qt::FindDirectChildrenOnly);
    const int at = grid && label ? grid->indexOf(label) : -1;
    if (at < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);

    const QString list = informativeText();
    if (m_list->toPlainText() != list)
        m_list->setPlainText(list);
    m_list->ensurePolished();
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    const QFontMetrics metrics(m_list->font());
    int widest = 0;
    const QStringList lines = list.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int bar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // The frame, the document's margins and a style sheet's padding.
    const int edges = 2 * (m_list->frameWidth() + int(m_list->document()->documentMargin())) + 12;
    const int maxWidth
        = std::max(kNarrowestList, std::min(available.width() * kWidthShareNum / kWidthShareDen, kWidestList));
    const int maxHeight = std::max(metrics.lineSpacing() * 3 + edges, available.height() / 2);
    const int width = std::clamp(widest + edges + bar, kNarrowestList, maxWidth);
    const int tall = int(lines.size()) * metrics.lineSpacing() + edges + (widest + edges + bar > width ? bar : 0);
    m_list->setFixedSize(width, std::min(tall, maxHeight));

    label->hide();
    if (grid->indexOf(m_list) < 0)
        grid->addWidget(m_list, row, column, rows, columns);
    m_list->show();
}
