/*
 * Carries a drawing from dataset points to the recognition input's result. BuildInput picks the
 * plain or the augmented canvas strokes, ReplayOnAIBoard draws what ReplayAsCanvas forwards from
 * the finger walk, and the finished picture goes to RecognitionInput. An augmented copy takes its
 * random numbers from a single generator in a fixed order, so adding, removing or moving a draw
 * changes the copies a given seed produces. AugmentedCanvas also writes into the ReplaySettings,
 * so it has to run before the replay reads them.
 */
#include "tools/doodle/Replay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/AIBoard.h"
#include "drawing/BoardGeometry.h"
#include "drawing/StrokePoints.h"

namespace doodle {

using drawing::Vector3;
using CanvasStrokes = std::vector<std::vector<Vector3>>;

ReplaySettings::ReplaySettings() : lineSpacing(drawing::board::LineSpacing), strokeWidth(drawing::board::AIStrokeWidth) {}

namespace {

// Without points the box stays inside out at infinity.
struct Box {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Add(float x, float y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

Box BoundingBox(const std::vector<DatasetStroke>& strokes) {
    Box box;
    for (const auto& stroke : strokes)
        for (const auto& p : stroke) box.Add(p.x, p.y);
    return box;
}

// Centres the drawing on the board, turns y upwards and scales to canvas units.
CanvasStrokes ToCanvas(const std::vector<DatasetStroke>& strokes) {
    CanvasStrokes canvas;
    Box box = BoundingBox(strokes);
    // Without points the centre is NaN, which does no harm because the loops below then have no
    // point to apply it to.
    float cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    for (const auto& stroke : strokes) {
        std::vector<Vector3> points;
        points.reserve(stroke.size());
        for (const auto& p : stroke) {
            // For a box of 255 x 100 the centre is (127.5, 50), so the top right corner (255, 0)
            // becomes (318.75, 125, 0).
            points.push_back({(p.x - cx) * CanvasUnitsPerDatasetUnit, (cy - p.y) * CanvasUnitsPerDatasetUnit, 0});
        }
        canvas.push_back(std::move(points));
    }
    return canvas;
}

// An empty or reversed range returns `low` without drawing a number, as the distribution needs low
// <= high. Switching a change on therefore also shifts the draws that come after it.
float Uniform(std::mt19937_64& random, float low, float high) {
    if (!(high > low)) return low;
    return std::uniform_real_distribution<float>(low, high)(random);
}

float Symmetric(std::mt19937_64& random, float range) { return range > 0 ? Uniform(random, -range, range) : 0.0f; }

bool Chance(std::mt19937_64& random, float probability) {
    return probability > 0 && std::uniform_real_distribution<float>(0, 1)(random) < probability;
}

float Length(const DatasetStroke& stroke) {
    float length = 0;
    for (size_t i = 1; i < stroke.size(); ++i) length += std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
    return length;
}

// Keeps the first `keep` of the stroke's length.
DatasetStroke Shorten(const DatasetStroke& stroke, float keep) {
    DatasetStroke out{stroke.front()};
    float left = keep;
    for (size_t i = 1; i < stroke.size(); ++i) {
        float step = std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
        if (step >= left) {
            // A zero step can only get here when nothing is left to walk; the test avoids dividing
            // zero by zero.
            float t = step > 0 ? left / step : 0;
            out.push_back({stroke[i - 1].x + (stroke[i].x - stroke[i - 1].x) * t,
                           stroke[i - 1].y + (stroke[i].y - stroke[i - 1].y) * t});
            return out;
        }
        left -= step;
        out.push_back(stroke[i]);
    }
    // Reached when `keep` is longer than the summed steps, in which case the stroke comes back
    // whole.
    return out;
}

// Projects p onto the line through a and b and clamps the foot to the segment, so a point beyond
// an end is measured to that end. When a and b coincide, as in a closed stroke, it is the distance
// to a.
float DistanceToSegment(const DatasetPoint& p, const DatasetPoint& a, const DatasetPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Marks the points to keep strictly between `first` and `last`, splitting at the farthest one. The
// tolerance must not be negative: a range with no points between has farthest 0, and the
// comparison with the tolerance is what ends the recursion there. For (0, 0), (5, 3), (10, 0) the
// middle point is 3 away, so it stays at tolerance 2 and goes at tolerance 4.
void KeepFarthest(const DatasetStroke& stroke, size_t first, size_t last, float tolerance, std::vector<bool>& keep) {
    float farthest = 0;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        const float d = DistanceToSegment(stroke[i], stroke[first], stroke[last]);
        if (d > farthest) farthest = d, at = i;
    }
    if (farthest <= tolerance) return;
    keep[at] = true;
    KeepFarthest(stroke, first, at, tolerance, keep);
    KeepFarthest(stroke, at, last, tolerance, keep);
}

// Spreads each input bit over the whole word, so that neighbouring indices give unrelated states.
// Each step can be undone, so different inputs give different outputs; the arithmetic relies on
// unsigned wrap-around.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

DatasetStroke Simplify(const DatasetStroke& stroke, float tolerance) {
    // With fewer than three points there is nothing to leave out, and an empty stroke must not
    // reach the size() - 1 below.
    if (stroke.size() < 3) return stroke;
    std::vector<bool> keep(stroke.size(), false);
    keep.front() = keep.back() = true;
    KeepFarthest(stroke, 0, stroke.size() - 1, tolerance, keep);
    DatasetStroke out;
    for (size_t i = 0; i < stroke.size(); ++i)
        if (keep[i]) out.push_back(stroke[i]);
    return out;
}

CanvasStrokes DatasetToCanvas(const DatasetDrawing& drawing) { return ToCanvas(drawing.strokes); }

CanvasStrokes AugmentedCanvas(const DatasetDrawing& drawing, const Augmentation& a, std::mt19937_64& random,
                              ReplaySettings& settings) {
    std::vector<DatasetStroke> strokes;
    // Stroke-level changes first: left-out and shortened strokes.
    std::vector<size_t> kept;
    for (size_t i = 0; i < drawing.strokes.size(); ++i)
        if (!Chance(random, a.dropStroke)) kept.push_back(i);
    // If chance left out every stroke, one picked at random comes back, so that the copy does not
    // turn into an empty board.
    if (kept.empty() && !drawing.strokes.empty()) {
        kept.push_back(std::uniform_int_distribution<size_t>(0, drawing.strokes.size() - 1)(random));
    }
    // Drawn once, so all strokes of a copy are simplified equally strongly.
    const float tolerance = a.simplifyMax > 0 ? Uniform(random, a.simplifyMin, a.simplifyMax) : 0.0f;
    for (size_t i : kept) {
        const DatasetStroke stroke = tolerance > 0 ? Simplify(drawing.strokes[i], tolerance) : drawing.strokes[i];
        if (stroke.size() >= 2 && Chance(random, a.shortenStroke)) {
            // A stroke of length 200 with a draw of 0.25 keeps its first 150. The length is taken
            // after simplification, since that is the polyline being cut.
            strokes.push_back(Shorten(stroke, Length(stroke) * (1 - Uniform(random, 0, a.shortenMax))));
        } else {
            strokes.push_back(stroke);
        }
    }
    // A random affine change about the drawing's centre, then per-point jitter.
    Box box = BoundingBox(strokes);
    // The centre of the strokes as they are now, after leaving out and shortening, not of the
    // source drawing.
    float cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
    float angle = Symmetric(random, a.rotationDegrees) * std::numbers::pi_v<float> / 180;
    float scale = 1 + Symmetric(random, a.scale);
    float shear = Symmetric(random, a.shear);
    float aspect = 1 + Symmetric(random, a.aspect);
    float cosA = std::cos(angle), sinA = std::sin(angle);
    // The distribution needs a positive deviation, so 1 fills in when jitter is off; it is not
    // sampled then.
    std::normal_distribution<float> noise(0, a.jitter > 0 ? a.jitter : 1);
    for (auto& stroke : strokes) {
        for (auto& p : stroke) {
            float x = p.x - cx, y = p.y - cy;
            // The order matters, as these steps do not commute: shear, aspect, rotation, scale.
            // With shear 0.1 and aspect 1.25, an offset of (10, 20) becomes x = 12, then (15, 16).
            // Multiplying x and dividing y by the same factor keeps the area.
            x += shear * y;
            x *= aspect;
            y /= aspect;
            float rx = cosA * x - sinA * y, ry = sinA * x + cosA * y;
            p.x = cx + rx * scale;
            p.y = cy + ry * scale;
            if (a.jitter > 0) {
                p.x += noise(random);
                p.y += noise(random);
            }
        }
    }
    // ToCanvas centres the changed strokes again, which would cancel any shift made before it, so
    // the translation is added afterwards in canvas units.
    CanvasStrokes canvas = ToCanvas(strokes);
    float dx = Symmetric(random, a.translation), dy = Symmetric(random, a.translation);
    for (auto& stroke : canvas)
        for (auto& p : stroke) p.x += dx, p.y += dy;
    // The finger step replaces the caller's value, while the stroke width is scaled from the value
    // passed in.
    settings.fingerStep = Uniform(random, a.fingerStepMin, a.fingerStepMax);
    settings.strokeWidth *= 1 + Symmetric(random, a.widthVariation);
    return canvas;
}

// Walks the polyline at even distances, carrying the remainder across corners. `fingerStep` must
// be above zero, or the inner loop would not advance.
std::vector<Vector3> FingerPositions(const std::vector<Vector3>& stroke, float fingerStep) {
    std::vector<Vector3> positions;
    if (stroke.empty()) return positions;
    positions.push_back(stroke.front());
    float carried = 0;  // distance walked since the last position
    for (size_t i = 1; i < stroke.size(); ++i) {
        Vector3 from = stroke[i - 1], to = stroke[i];
        float length = Vector3::Distance(from, to);
        // With step 24 and two segments of length 30, the first gives a position at 24 and carries
        // 6, so the second gives its first at 18 and carries 12. The carried distance stays below
        // the step, so a segment of length zero does not enter the loop and is not divided by.
        float at = fingerStep - carried;
        while (at <= length) {
            positions.push_back(from + (to - from) * (at / length));
            at += fingerStep;
        }
        carried = length - (at - fingerStep);
    }
    // The walk usually stops short of the end; the comparison avoids a double when it lands
    // exactly on it.
    if (!(positions.back() == stroke.back())) positions.push_back(stroke.back());
    return positions;
}

void ReplayAsCanvas(const CanvasStrokes& strokes, const ReplaySettings& settings, const std::function<void()>& onNewLine,
                    const std::function<void(const Vector3&)>& onNewPoint) {
    for (const auto& stroke : strokes) {
        onNewLine();
        // A new one for each stroke, so that spacing is not measured from the end of the stroke
        // before.
        drawing::StrokePoints player;
        player.offsetBetweenPoints = settings.lineSpacing;
        for (const Vector3& position : FingerPositions(stroke, settings.fingerStep)) {
            if (player.Add(position)) onNewPoint(position);
        }
    }
}

drawing::Texture2D ReplayOnAIBoard(const CanvasStrokes& strokes, const ReplaySettings& settings) {
    // The AI board's own strokes keep points with the same spacing rule; each is drawn once
    // it is complete, as the board's camera would show it.
    engine::render::Image picture = drawing::AIBoard::NewPicture();
    std::vector<Vector3> rendered;
    std::optional<drawing::StrokePoints> aiStroke;
    // Runs at the start of each stroke to draw the one before it, and once after the replay for
    // the last stroke, which no later start would finish. On the first start there is no stroke
    // yet and it does nothing.
    auto finishStroke = [&] {
        if (!aiStroke) return;
        aiStroke->RenderPoints(settings.useBezier, rendered);
        drawing::AIBoard::DrawStroke(picture, rendered, settings.strokeWidth, engine::Color::black());
    };
    ReplayAsCanvas(
        strokes, settings,
        [&] {
            finishStroke();
            aiStroke.emplace();
            aiStroke->offsetBetweenPoints = settings.lineSpacing;
        },
        [&](const Vector3& point) { aiStroke->Add(point); });
    finishStroke();
    return drawing::AIBoard::ConvertRenderTextureToTexture2D(picture);
}

std::mt19937_64 CopyRandom(uint64_t seed, uint32_t classIndex, uint32_t drawingIndex, uint16_t variant) {
    uint64_t state = SplitMix(seed);
    // Mixing between the steps makes the order of the numbers count: class 1, drawing 2 and class
    // 2, drawing 1 get different states, where a plain XOR of the indices would give the same one.
    state = SplitMix(state ^ classIndex);
    state = SplitMix(state ^ drawingIndex);
    state = SplitMix(state ^ variant);
    return std::mt19937_64(state);
}

std::optional<drawing::RecognitionInput::Result> BuildInput(const DatasetDrawing& drawing, uint16_t variant,
                                                            const Augmentation& augmentation, uint64_t seed,
                                                            uint32_t classIndex, uint32_t drawingIndex) {
    ReplaySettings settings;
    CanvasStrokes strokes;
    // Variant 0 is the plain copy: it uses the default settings and no random numbers, so the seed
    // does not affect it.
    if (variant == 0) {
        strokes = DatasetToCanvas(drawing);
    } else {
        std::mt19937_64 random = CopyRandom(seed, classIndex, drawingIndex, variant);
        strokes = AugmentedCanvas(drawing, augmentation, random, settings);
    }
    // Only a ConstraintException counts as a refusal; any other exception goes on to the caller.
    try {
        return drawing::RecognitionInput::FromBoardPicture(ReplayOnAIBoard(strokes, settings));
    } catch (const drawing::ConstraintException&) {
        return std::nullopt;
    }
}

}  // namespace doodle
