#pragma once
// What the face retouch panel tests share: a panel set up in one product,
// user gestures on sliders and spin boxes, and filling a copy of a record.

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "Environment.h"
#include "PanelTestSupport.h"
#include "PanelsTestHelpers.h"
#include "SliderWrapper.h"
#include "SpinBoxWrapper.h"

namespace RetouchTest {

const char kLumvane[] = "Lumvane Photo";
const char kEdition[] = "Vexmoor Deskline v3";

class PanelTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings stay in the process's own folders (TestHome); Qt's test
        // mode would share ~/.qttest between processes running at once.
        Environment::initApp(QStringLiteral("Orbeline"), QStringLiteral("Retouch Test"), QStringLiteral("1"));
        Environment::setProductId(kLumvane);
        QSettings().clear();
    }
};

// Fills a copy of start through the panel and returns the copy's layer 0.
template <typename Panel>
VXMParams filled(Panel& panel, const VXMParams& start)
{
    PanelsTest::Stack s;
    s.p() = start;
    panel.fillParams(&s.stack);
    return s.p();
}

template <typename Panel>
void show(Panel& panel, const VXMParams& p)
{
    PanelsTest::Stack s;
    s.p() = p;
    panel.readParams(&s.stack);
}

// A press at a quarter of the slider, then a drag in three steps towards
// its far end, then the release.
inline void pressAndDrag(SliderWrapper* slider)
{
    const int y = slider->height() / 2;
    const int w = slider->width();
    PanelTest::sendMouse(slider, QEvent::MouseButtonPress, QPoint(w / 4, y));
    for (int step = 1; step <= 3; ++step)
        PanelTest::sendMouse(slider, QEvent::MouseMove, QPoint(w / 4 + step * w / 8, y));
    PanelTest::sendMouse(slider, QEvent::MouseButtonRelease, QPoint(w / 4 + 3 * w / 8, y));
}

// A double-click on the slider of a row that is switched on.
inline void doubleClick(SliderWrapper* slider)
{
    slider->setEnabled(true);
    PanelTest::sendMouse(slider, QEvent::MouseButtonDblClick);
}

// Replaces the spin box's text with one typed digit.
inline void typeDigit(SpinBoxWrapper* spin, char digit)
{
    spin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(spin, digit);
}

inline QList<bool> flags(const QSignalSpy& spy)
{
    QList<bool> out;
    for (const QList<QVariant>& call : spy)
        out.append(call.at(0).toBool());
    return out;
}

} // namespace RetouchTest
