/*
 * Thins a stroke's points by distance while it is drawn.
 */
#include "drawing/StrokePoints.h"

#include "drawing/Bezier.h"

namespace drawing {

bool StrokePoints::Add(Vector3 point) {
    // Set before the distance is measured, so the incoming depth doesn't count.
    point.z = pointZPosition;
    _points.push_back(point);
    if (_points.size() == 1) {
        _lastSubmittedPoint = 0;
        return true;
    }
    if (Vector3::Distance(point, _points[_lastSubmittedPoint]) <= offsetBetweenPoints) return false;
    // The pending points between the last kept one and this one go.
    _points.erase(_points.begin() + _lastSubmittedPoint + 1, _points.end() - 1);
    // With spacing 0.05 and x at 0, 0.02, 0.04, 0.06, the fourth point drops the middle two and
    // becomes index 1.
    _lastSubmittedPoint = static_cast<int>(_points.size()) - 1;
    return true;
}

void StrokePoints::RenderPoints(bool useBezier, std::vector<Vector3>& out) const {
    if (useBezier) {
        Bezier::Smooth(_points, out);
    } else {
        out = _points;
    }
}

}  // namespace drawing
