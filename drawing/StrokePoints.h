#pragma once
// The point keeping of one stroke: every new point is stored, but only a point farther than the
// spacing from the last kept one is kept (and reported); the pending points in between are
// dropped as soon as a farther one arrives. The renderer shows the kept points plus the pending
// tail, smoothed when asked.

#include <cstddef>
#include <vector>

#include "drawing/Vector3.h"

namespace drawing {

class StrokePoints {
public:
    float offsetBetweenPoints = 0.05f;
    float pointZPosition = 0.0f;

    // Stores `point` (its z replaced by pointZPosition); true when it was kept.
    bool Add(Vector3 point);

    const std::vector<Vector3>& Points() const { return _points; }
    size_t Count() const { return _points.size(); }
    int LastSubmittedPoint() const { return _lastSubmittedPoint; }

    // The polyline a renderer shows: the smoothed curve, or the points themselves.
    void RenderPoints(bool useBezier, std::vector<Vector3>& out) const;

private:
    std::vector<Vector3> _points;
    int _lastSubmittedPoint = 0;
};

}  // namespace drawing
