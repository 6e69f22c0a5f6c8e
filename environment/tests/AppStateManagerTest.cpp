/*
 * Checks a process-wide state object: its flags start out false, and its setters announce
 * themselves through one signal for crop and one for face state. Setters emit on each call,
 * changed or not, and setFaceState emits once for its three flags together.
 */
#include "AppStateManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(AppStateManager, FlagsAndSignals)
{
    AppStateManager* state = AppStateManager::instance();
    ASSERT_EQ(state, AppStateManager::instance());
    EXPECT_FALSE(state->cropOn());
    EXPECT_FALSE(state->faceSelectionOn());
    EXPECT_FALSE(state->controlPointsOn());
    EXPECT_FALSE(state->faceDetectionOn());

    QSignalSpy face(state, &AppStateManager::faceStateChanged);
    QSignalSpy crop(state, &AppStateManager::cropStateChanged);

    state->setCropOn(false);
    EXPECT_EQ(crop.count(), 1) << "emits without a change";
    EXPECT_EQ(face.count(), 0);

    state->setFaceState(true, true, false);
    state->setFaceDetectionOn(true);
    EXPECT_TRUE(state->faceSelectionOn());
    EXPECT_TRUE(state->controlPointsOn());
    EXPECT_TRUE(state->faceDetectionOn());
    EXPECT_EQ(face.count(), 2);

    state->setFaceState(false, false, false);
    state->setCropOn(true);
    EXPECT_TRUE(state->cropOn());
    EXPECT_FALSE(state->faceDetectionOn());
    EXPECT_EQ(face.count(), 3);
    EXPECT_EQ(crop.count(), 2);
    // The instance outlives this test, so crop is switched back off.
    state->setCropOn(false);
}

} // namespace
