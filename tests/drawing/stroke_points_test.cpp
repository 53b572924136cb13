#include <gtest/gtest.h>

#include "drawing/Bezier.h"
#include "drawing/StrokePoints.h"

namespace drawing {
namespace {

TEST(StrokePoints, KeepsOnlyPointsBeyondTheSpacing) {
    StrokePoints stroke;
    stroke.offsetBetweenPoints = 10;
    stroke.pointZPosition = -1;
    EXPECT_TRUE(stroke.Add({0, 0, 5}));    // first point: kept at once
    EXPECT_FALSE(stroke.Add({4, 0, 0}));   // pending
    EXPECT_FALSE(stroke.Add({10, 0, 0}));  // exactly the spacing: still pending
    EXPECT_EQ(stroke.Count(), 3u);         // the renderer follows the finger
    EXPECT_TRUE(stroke.Add({7, 8, 0}));    // 10.63 away from the kept point
    ASSERT_EQ(stroke.Count(), 2u);         // pending points pruned
    EXPECT_EQ(stroke.Points()[0], (Vector3{0, 0, -1}));
    EXPECT_EQ(stroke.Points()[1], (Vector3{7, 8, -1}));
    EXPECT_EQ(stroke.LastSubmittedPoint(), 1);
}

TEST(StrokePoints, DistanceIsMeasuredFromTheLastKeptPoint) {
    StrokePoints stroke;
    stroke.offsetBetweenPoints = 10;
    stroke.Add({0, 0, 0});
    // Small steps: each is near the previous but the sum passes the spacing.
    int kept = 0;
    for (int i = 1; i <= 12; ++i) kept += stroke.Add({static_cast<float>(i) * 3, 0, 0}) ? 1 : 0;
    EXPECT_EQ(kept, 3);  // at x = 12, 24, 36
    EXPECT_EQ(stroke.Points().back(), (Vector3{36, 0, 0}));
}

TEST(Bezier, FewerThanTwoPointsGiveNoCurve) {
    std::vector<Vector3> curve{{1, 1, 1}};
    Bezier::Smooth({}, curve);
    EXPECT_TRUE(curve.empty());
    Bezier::Smooth({{3, 4, 0}}, curve);
    EXPECT_TRUE(curve.empty());
}

TEST(Bezier, CurvePassesThroughEveryPointInOrder) {
    std::vector<Vector3> points{{0, 0, 0}, {30, 40, 0}, {80, 10, 0}, {100, 100, 0}};
    std::vector<Vector3> curve;
    Bezier::Smooth(points, curve);
    ASSERT_GE(curve.size(), points.size());
    EXPECT_EQ(curve.front(), points.front());
    EXPECT_EQ(curve.back(), points.back());
    size_t found = 0;
    for (const Vector3& p : curve)
        if (found < points.size() && Vector3::Distance(p, points[found]) < 1e-4f) ++found;
    EXPECT_EQ(found, points.size());
    for (size_t i = 1; i < curve.size(); ++i) EXPECT_GT(Vector3::Distance(curve[i], curve[i - 1]), 0.0f);
}

TEST(Bezier, StraightSegmentIsSplitOnceAtItsMiddle) {
    std::vector<Vector3> curve;
    Bezier::Smooth({{0, 0, 0}, {10, 0, 0}}, curve);
    // The middle split is forced; both straight halves stop there.
    ASSERT_EQ(curve.size(), 3u);
    EXPECT_NEAR(curve[1].x, 5.0f, 1e-4f);
    EXPECT_NEAR(curve[1].y, 0.0f, 1e-6f);
}

TEST(Bezier, CloseEndsAreNotSplit) {
    std::vector<Vector3> curve;
    Bezier::Smooth({{0, 0, 0}, {0.05f, 0, 0}}, curve);
    EXPECT_EQ(curve.size(), 2u);
}

}  // namespace
}  // namespace drawing
