/*
 * Checks the fixed-point angle tables, the rounding shift and the integer square roots against
 * known values and against the mathematical definition. Hand-picked entries pin down the odd
 * cases, and loops then compare whole tables or wide ranges with double or 64-bit arithmetic. The
 * tests share no state.
 */
#include "SfbImage.h"
#include "SfbTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SfbTables, AnglesAndSeeds)
{
    struct Case {
        const int32_t* table;
        int index;
        int32_t value;
    } cases[] = {
        { SfbCos16, 0, 65536 }, { SfbCos16, 17, 5712 }, { SfbCos16, 19, -5711 },
        { SfbCos16, 24, -32767 }, { SfbCos16, 48, -32768 }, { SfbCos16, 72, 65536 },
        { SfbSin16, 18, 65536 }, { SfbSin16, 54, -65536 }, { SfbSin16, 6, 32768 },
        { SfbCosPercent, 4, 94 }, { SfbSinPercent, 1, 9 }, { SfbSinPercent, 4, 34 },
        { SfbCosPercent, 24, -50 }, { SfbSinDeg16, 30, 32768 }, { SfbSinDeg16, 90, 65536 },
        { SfbSinDeg16, 1, 1144 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table[c.index], c.value) << c.index;

    const uint8_t seeds[] = { 0, 16, 22, 27, 32, 35 };
    // The values checked equal 16 times the square root of the index, rounded down: index 2 gives
    // 22.6 and so 22.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(SfbIsqrtSeed[i], seeds[i]);
    EXPECT_EQ(SfbIsqrtSeed[255], 255);

    // Every 5-degree entry against the double product: nearest when not
    // negative, toward zero when negative.
    for (int k = 0; k <= 72; ++k) {
        const double c = 65536.0 * std::cos(5 * k * M_PI / 180);
        const double s = 65536.0 * std::sin(5 * k * M_PI / 180);
        // 85 degrees gives 5711.8 and is stored as 5712, while 95 degrees gives -5711.8 and is cut
        // to -5711.
        EXPECT_EQ(SfbCos16[k], c >= 0 ? int32_t(std::floor(c + 0.5)) : int32_t(c)) << k;
        EXPECT_EQ(SfbSin16[k], s >= 0 ? int32_t(std::floor(s + 0.5)) : int32_t(s)) << k;
        EXPECT_EQ(SfbSinPercent[k], int32_t(std::lround(100 * std::sin(5 * k * M_PI / 180)))) << k;
    }
}

TEST(SfbTables, RoundShiftRoundsHalvesAwayFromZero)
{
    // -1536 / 1024 is -1.5 and must become -2; adding half and shifting would give -1.
    struct Case {
        int32_t v;
        int s;
        int32_t expected;
    } cases[] = {
        { 1536, 10, 2 }, { -1536, 10, -2 }, { 1535, 10, 1 }, { -1535, 10, -1 },
        { 128, 8, 1 }, { -128, 8, -1 }, { 127, 8, 0 }, { -127, 8, 0 }, { 0, 16, 0 },
        { 3 << 15, 16, 2 }, { -(3 << 15), 16, -2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SfbRoundShift(c.v, c.s), c.expected) << c.v << " >> " << c.s;
}

TEST(SfbIsqrt, ThirtyTwoBitsIsTheFloorEverywhere)
{
    // The squares are formed in 64 bits because 65536 * 65536 no longer fits 32.
    auto expectFloor = [](uint32_t x) {
        const uint32_t r = SfbIsqrt32(x);
        ASSERT_LE(uint64_t(r) * r, x) << x;
        ASSERT_GT(uint64_t(r + 1) * (r + 1), x) << x;
    };
    // A floor root changes value only at a square, so each square is tried with both neighbours.
    for (uint32_t k = 0; k <= 65535; ++k) {
        const uint32_t sq = k * k;
        expectFloor(sq);
        if (sq > 0)
            expectFloor(sq - 1);
        if (sq < UINT32_MAX)
            expectFloor(sq + 1);
    }
    // The counter has 64 bits; a 32-bit one would wrap and the loop would not end.
    for (uint64_t x = 0; x <= UINT32_MAX; x += 9973)
        expectFloor(uint32_t(x));
    EXPECT_EQ(SfbIsqrt32(0xFFFE0000u), 65534u);
    EXPECT_EQ(SfbIsqrt32(0xFFFE0001u), 65535u);
    EXPECT_EQ(SfbIsqrt32(0xFFFFFFFFu), 65535u);
}

TEST(SfbIsqrt, SixtyFourBits)
{
    // Negative input gives 0, down to INT64_MIN.
    struct Case {
        int64_t v, r;
    } cases[] = {
        { 0, 0 }, { -1, 0 }, { INT64_MIN, 0 }, { 1, 1 }, { 3, 1 }, { 4, 2 },
        { 999999999999LL, 999999 }, { 1000000000000LL, 1000000 }, { INT64_MAX, 3037000499LL },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SfbIsqrt64(c.v), c.r) << c.v;
}
