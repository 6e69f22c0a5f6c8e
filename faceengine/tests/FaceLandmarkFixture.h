#pragma once
// A drawn upright face for the landmark stages: face and eye boxes and the
// eye and mouth contours in a 250-slot buffer, with helpers to move points.

#include <array>
#include <cstdint>

#include "SfbFaceRecords.h"

struct FaceLandmarkFixture {
    std::array<int32_t, 2 * 251> points{};
    SfbCoreFace face{};

    FaceLandmarkFixture()
    {
        // Eye on the image's left: 12 right corner, then round the lower lid
        // to 15, the left corner, and back along the upper lid.
        const int eyeA[6][2] = { { 112, 100 }, { 105, 105 }, { 95, 105 }, { 88, 100 }, { 95, 95 }, { 105, 95 } };
        // Eye on the right: 18 left corner, upper lid to 21, lower lid back.
        const int eyeB[6][2] = { { 148, 100 }, { 155, 95 }, { 165, 95 }, { 172, 100 }, { 165, 105 }, { 155, 105 } };
        // Mouth: corner 32, upper lip 33-37, corner 38, lower lip 39-43 back.
        const int mouth[12][2] = { { 100, 160 }, { 110, 152 }, { 120, 149 }, { 130, 150 }, { 140, 149 }, { 150, 152 },
            { 160, 160 }, { 150, 170 }, { 140, 174 }, { 130, 175 }, { 120, 174 }, { 110, 170 } };
        for (int i = 0; i < 6; ++i) {
            set(12 + i, eyeA[i][0], eyeA[i][1]);
            set(18 + i, eyeB[i][0], eyeB[i][1]);
        }
        for (int i = 0; i < 12; ++i)
            set(32 + i, mouth[i][0], mouth[i][1]);
        for (int i = 0; i < 12; ++i)
            set(i, 70 + 10 * i, 120 + (i < 6 ? 5 * i : 5 * (11 - i)) + 40); // a chin line
        face.sizeTag = 104;
        face.faceId = 7;
        face.faceBox = { 60, 50, 140, 150 };
        face.eyeBox1 = { 85, 90, 30, 20 };
        face.eyeBox2 = { 145, 90, 30, 20 };
        face.landmarks = points.data();
        face.landmarkCapacity = 250;
    }
    void set(int i, int32_t x, int32_t y)
    {
        points[size_t(2 * i)] = x;
        points[size_t(2 * i + 1)] = y;
    }
    int32_t x(int i) const { return points[size_t(2 * i)]; }
    int32_t y(int i) const { return points[size_t(2 * i + 1)]; }
};
