#pragma once
// The smoothed curve a stroke is drawn as: cubic segments through the stroke's points, each
// flattened adaptively into a polyline.

#include <vector>

#include "drawing/Vector3.h"

namespace drawing {

class Bezier {
public:
    static constexpr float TangentScale = 0.3f;
    static constexpr float MinimumSqrDistance = 0.01f;
    static constexpr float DivisionThreshold = -0.99f;

    // The curve through `points`, written into `curve` (cleared first). Fewer than two points
    // give an empty curve.
    static void Smooth(const std::vector<Vector3>& points, std::vector<Vector3>& curve);

    // One flattened segment from p0 to p3 with control points p1 and p2, appended to `out`
    // (its first point too).
    static void FlattenSegment(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                               std::vector<Vector3>& out);
};

}  // namespace drawing
