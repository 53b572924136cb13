/*
 * Turns a stroke's points into a smooth polyline. Control points are first derived for every point
 * from its neighbours, then each pair of adjacent points becomes a cubic segment that is halved
 * recursively where it bends. Everything works on the arguments alone, with no state between
 * calls.
 */
#include "drawing/Bezier.h"

#include <cmath>

namespace drawing {

namespace {

struct Segment {
    Vector3 p0, p1, p2, p3;
    Vector3 At(float t) const {
        float u = 1.0f - t;
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    }
};

// Appends the points strictly between t0 and t1, in order, splitting where the curve bends.
void Subdivide(const Segment& segment, float t0, float t1, const Vector3& left, const Vector3& right,
               std::vector<Vector3>& out) {
    // A squared distance of 0.01 means pieces shorter than 0.1 units are not split, which also
    // ends the recursion; a segment whose two ends coincide gains no inner points.
    if ((left - right).SqrMagnitude() < Bezier::MinimumSqrDistance) return;
    float middleT = (t0 + t1) / 2;
    Vector3 middle = segment.At(middleT);
    Vector3 toLeft = (left - middle).Normalized();
    Vector3 toRight = (right - middle).Normalized();
    // The dot product is -1 when the middle lies straight between its neighbours and rises as the
    // curve bends. The first split, at t = 0.5, is made regardless, since an S-shaped segment can
    // have its middle on the chord and look straight. So a straight stroke from x = 0 to x = 10
    // gives 0, 5, 10.
    if (Vector3::Dot(toLeft, toRight) > Bezier::DivisionThreshold || std::fabs(middleT - 0.5f) < 0.0001f) {
        Subdivide(segment, t0, middleT, left, middle, out);
        out.push_back(middle);
        Subdivide(segment, middleT, t1, middle, right, out);
    }
}

}  // namespace

void Bezier::FlattenSegment(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                            std::vector<Vector3>& out) {
    Segment segment{p0, p1, p2, p3};
    Vector3 left = segment.At(0), right = segment.At(1);
    out.push_back(left);
    Subdivide(segment, 0, 1, left, right, out);
    out.push_back(right);
}

void Bezier::Smooth(const std::vector<Vector3>& points, std::vector<Vector3>& curve) {
    curve.clear();
    const size_t count = points.size();
    if (count < 2) return;
    // Incoming and outgoing control points of every point.
    std::vector<Vector3> incoming(count), outgoing(count);
    outgoing[0] = points[0] + (points[1] - points[0]) * TangentScale;
    incoming[count - 1] = points[count - 1] - (points[count - 1] - points[count - 2]) * TangentScale;
    for (size_t i = 1; i + 1 < count; ++i) {
        // Both control points lie along the line joining the two neighbours, so the curve passes
        // through the point without a corner. Each reaches 0.3 of the distance to its own
        // neighbour: 3 units for one 10 away, 6 for one 20 away.
        Vector3 direction = (points[i + 1] - points[i - 1]).Normalized();
        incoming[i] = points[i] - direction * (TangentScale * Vector3::Distance(points[i], points[i - 1]));
        outgoing[i] = points[i] + direction * (TangentScale * Vector3::Distance(points[i + 1], points[i]));
    }
    std::vector<Vector3> segment;
    for (size_t i = 0; i + 1 < count; ++i) {
        segment.clear();
        FlattenSegment(points[i], outgoing[i], incoming[i + 1], points[i + 1], segment);
        // Each segment starts where the previous one ended.
        curve.insert(curve.end(), segment.begin() + (i == 0 ? 0 : 1), segment.end());
    }
}

}  // namespace drawing
