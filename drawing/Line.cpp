/*
 * Collects a stroke's points and passes the full list to the polyline renderer after every
 * AddPoint. StrokePoints decides which points are kept and computes the smoothed curve. The
 * setters store each value in the component and forward it if the renderer has been found, which
 * happens in awake; until then AddPoint does nothing.
 */
#include "drawing/Line.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace drawing {

// Holds the curve of whichever smoothed stroke was updated last, so read it only straight after
// RenderPoints.
std::vector<Vector3> Line::bezierDrawingPoints;

void Line::awake() {
    previousTime = engine().time().time();
    if (!material) material = std::make_shared<Material>();
    _points = StrokePoints();
    lineRenderer = get_component<UILineRenderer>();
    if (auto* rect = get_component<engine::ui::RectTransform>()) rect->set_anchored_position({0, 0});
    if (lineRenderer) {
        // Material and widths set before awake reach the renderer here.
        lineRenderer->material = material;
        lineRenderer->startWidth = startWidth;
        lineRenderer->endWidth = endWidth;
    }
}

void Line::AddPoint(Vector3 point, const std::function<void()>& onPointSubmit) {
    if (!lineRenderer) return;
    // Copied on every call, so a change to either field in mid-stroke applies from the next point.
    _points.offsetBetweenPoints = offsetBetweenPoints;
    _points.pointZPosition = pointZPosition;
    if (_points.Add(point) && onPointSubmit) onPointSubmit();
    // If the new point was too close to be kept, this is the last kept one.
    const Vector3& stored = _points.Points().back();
    // Timed from awake: with awake at 2.0 s, a call at 2.1 s spawns nothing, one at 2.2 s does,
    // and the wait restarts from 2.2 s.
    if (createPaintLines && engine().time().time() - previousTime >= 0.15) {
        previousTime = engine().time().time();
        SpawnPaintLine(stored);
    }
    if (useBezier) {
        _points.RenderPoints(true, bezierDrawingPoints);
        lineRenderer->SetPositions(bezierDrawingPoints);
    } else {
        lineRenderer->SetPositions(_points.Points());
    }
}

void Line::SpawnPaintLine(const Vector3& point) {
    if (!paintLineTemplate) return;
    // Placed beside the stroke under its parent, so it does not hang on the stroke's own node; a
    // stroke without a parent takes it as a child.
    engine::Node& paint = paintLineTemplate->instantiate(node().parent() ? node().parent() : &node());
    paint.transform().set_local_position({point.x, point.y});
}

void Line::SetMaterial(std::shared_ptr<Material> value) {
    material = std::move(value);
    if (lineRenderer) lineRenderer->material = material;
}

void Line::SetColor(const Gradient& value) {
    color = std::make_shared<Gradient>(value);
    if (lineRenderer) lineRenderer->colorGradient = value;
}

void Line::SetWidth(float start, float end) {
    startWidth = start;
    endWidth = end;
    if (lineRenderer) {
        lineRenderer->startWidth = start;
        lineRenderer->endWidth = end;
    }
}

void Line::SetSortingOrder(int order) {
    sortingOrder = order;
    if (lineRenderer) lineRenderer->sortingOrder = order;
}

void Line::reflect(engine::Reflection<Line>& r) {
    r.field("paintLineTemplate", &Line::paintLineTemplate)
        .field("startWidth", &Line::startWidth)
        .field("endWidth", &Line::endWidth)
        .field("offsetBetweenPoints", &Line::offsetBetweenPoints)
        .field("pointZPosition", &Line::pointZPosition)
        .field("sortingOrder", &Line::sortingOrder)
        .field("useBezier", &Line::useBezier)
        .field("createPaintLines", &Line::createPaintLines);
}

}  // namespace drawing
