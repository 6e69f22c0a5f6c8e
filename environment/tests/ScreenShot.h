#pragma once
// What a person sees of a widget on screen, for tests in a real window.

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Lets the window system catch up for settleMs, then grabs the widget's
// screen area.
inline QImage screenshot(QWidget* widget, int settleMs = 150)
{
    QTest::qWait(settleMs);
    QApplication::processEvents();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
