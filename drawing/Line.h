#pragma once
// One stroke: keeps the points a finger leaves, spaced at least offsetBetweenPoints apart, and
// shows them (smoothed) through the polyline renderer on its node.

#include <functional>
#include <memory>
#include <vector>

#include "drawing/Gradient.h"
#include "drawing/UILineRenderer.h"
#include "drawing/StrokePoints.h"
#include "drawing/Vector3.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"

namespace drawing {

class Line : public engine::Component {
public:
    std::shared_ptr<Material> material;
    std::shared_ptr<Gradient> color;
    UILineRenderer* lineRenderer = nullptr;
    std::shared_ptr<const engine::Prefab> paintLineTemplate;
    float startWidth = 0.2f, endWidth = 0.2f;
    float offsetBetweenPoints = 0.05f;
    float pointZPosition = 0;
    int sortingOrder = 0;
    bool useBezier = true;
    bool createPaintLines = false;
    double previousTime = 0;
    // The last smoothed curve, shared by every stroke as scratch space.
    static std::vector<Vector3> bezierDrawingPoints;

    void awake() override;

    // Stores `point`; when it is kept (the first point, or one farther than the spacing from
    // the last kept point) `onPointSubmit` runs.
    void AddPoint(Vector3 point, const std::function<void()>& onPointSubmit);
    int GetPointsCount() const { return static_cast<int>(_points.Count()); }
    const std::vector<Vector3>& points() const { return _points.Points(); }
    int lastSubmittedPoint() const { return _points.LastSubmittedPoint(); }

    void SetMaterial(std::shared_ptr<Material> value);
    void SetColor(const Gradient& value);
    void SetWidth(float start, float end);
    void SetSortingOrder(int order);

    static void reflect(engine::Reflection<Line>& r);

private:
    void SpawnPaintLine(const Vector3& point);
    StrokePoints _points;
};

}  // namespace drawing
