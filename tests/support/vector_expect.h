#pragma once
// Component-wise closeness of two vectors, reported per component.

#include <gtest/gtest.h>

#include "figure/vector.h"

inline void ExpectVectorNear(const CVector& actual, const CVector& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
