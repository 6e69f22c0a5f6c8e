/*
 * Checks that the shared broadcaster passes on the very preset objects it was given, and nulls as
 * nulls.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "CategoryBroadcaster.h"

TEST(CategoryBroadcaster, PassesBothPresetsAsGiven)
{
    // The spy keeps signal arguments as QVariant values, so the pointer type is registered before
    // the spy is created.
    qRegisterMetaType<QSharedPointer<Preset>>();
    CategoryBroadcaster* b = CategoryBroadcaster::instance();
    ASSERT_EQ(b, CategoryBroadcaster::instance());
    QSignalSpy spy(b, &CategoryBroadcaster::currentPresetsChanged);
    const QSharedPointer<Preset> preset(new Preset);
    b->setCurrentImagePresets(preset, preset);
    b->setCurrentImagePresets(nullptr, nullptr);
    ASSERT_EQ(spy.count(), 2);
    const auto current = spy.at(0).at(0).value<QSharedPointer<Preset>>();
    const auto picked = spy.at(0).at(1).value<QSharedPointer<Preset>>();
    EXPECT_EQ(current.data(), preset.data());
    EXPECT_EQ(picked.data(), preset.data());
    EXPECT_TRUE(spy.at(1).at(0).value<QSharedPointer<Preset>>().isNull());
    EXPECT_TRUE(spy.at(1).at(1).value<QSharedPointer<Preset>>().isNull());
}
