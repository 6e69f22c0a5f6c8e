/*
 * Shrinks and shifts a window into its screen's available area, resizing first because the
 * position limits depend on the final size.
 */
#include "WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void fitWindowToScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // The minimum is applied last, so it wins over the screen size.
    const QSize size = window->size().boundedTo(available.size()).expandedTo(least);
    if (size != window->size())
        window->resize(size);
    QPoint at = window->pos();
    // On a screen 0 to 1919, an 800 wide window gets x at most 1120. For a window wider than the
    // screen, qMax makes the left edge win.
    at.setX(qBound(available.left(), at.x(), qMax(available.left(), available.right() + 1 - size.width())));
    at.setY(qBound(available.top(), at.y(), qMax(available.top(), available.bottom() + 1 - size.height())));
    if (at != window->pos())
        window->move(at);
}
