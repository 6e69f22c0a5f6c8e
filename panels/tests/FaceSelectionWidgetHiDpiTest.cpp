// Runs the face selection panel's cases on a screen of device pixel ratio
// 2, where the thumbnails are 160 pixels square.

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Before the application object is made.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

TEST(FaceSelectionWidgetHiDpiTest, TheScreenIsScaled)
{
    ASSERT_TRUE(kScaled);
    EXPECT_EQ(qRound(80 * QGuiApplication::primaryScreen()->devicePixelRatio()), 160);
}

} // namespace
