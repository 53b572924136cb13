#pragma once
// Replays a dataset drawing as a player's finger would draw it on the canvas, through the same
// stroke point keeping and AI-board rendering the game uses, and builds the network input.
//
// Dataset to canvas: a drawing spans 0-255 on its longer side (y downwards). Its bounding box
// is centred on the board centre, y is turned upwards, and one dataset unit becomes
// CanvasUnitsPerDatasetUnit (2.5) canvas units, so the longer side covers 637.5 of the board's
// 1000 units, about the size a player's drawing takes. Each stroke is then walked as a finger:
// one position every `fingerStep` canvas units along the stroke (a frame's worth of movement; by
// default 24 units, a finger crossing the board in about 0.7 s at 60 frames a second) plus its
// last point. Each position goes through the player's stroke point keeping; each kept point goes
// to the AI board's stroke, exactly as the canvas forwards OnNewPoint.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "drawing/RecognitionInput.h"
#include "drawing/Vector3.h"
#include "tools/doodle/QuickDraw.h"

namespace doodle {

inline constexpr float CanvasUnitsPerDatasetUnit = 2.5f;
inline constexpr float DefaultFingerStep = 24.0f;

// Ranges of the random changes of an augmented copy, all in the drawing's own space before it
// is put on the canvas. A value of zero switches that change off.
struct Augmentation {
    float rotationDegrees = 0;       // uniform in ±rotationDegrees
    float scale = 0;                 // overall scale factor uniform in 1 ± scale
    float shear = 0;                 // x += k·y with k uniform in ±shear
    float aspect = 0;                // x scaled by (1 + a), y by 1 / (1 + a), a uniform in ±aspect
    float translation = 0;           // canvas units, uniform in ±translation on each axis
    float jitter = 0;                // dataset units, normal noise of this deviation per point
    float dropStroke = 0;            // chance that a stroke is left out (one always stays)
    float shortenStroke = 0;         // chance that a stroke loses the end part of its length...
    float shortenMax = 0.3f;         // ...of up to this fraction
    float fingerStepMin = DefaultFingerStep;  // finger step drawn uniformly in this range
    float fingerStepMax = DefaultFingerStep;
    float widthVariation = 0;        // AI-board stroke width scaled by 1 ± widthVariation
    // Strokes simplified again (Ramer-Douglas-Peucker) with a tolerance in dataset units drawn
    // uniformly in this range; 0 leaves them as they are. The simplified set used 2.
    float simplifyMin = 0;
    float simplifyMax = 0;
};

// Ramer-Douglas-Peucker: the stroke's points that keep every left-out point within `tolerance`
// of the polyline (first and last point always stay).
DatasetStroke Simplify(const DatasetStroke& stroke, float tolerance);

struct ReplaySettings {
    float fingerStep = DefaultFingerStep;
    float lineSpacing;     // the stroke template's offsetBetweenPoints
    float strokeWidth;     // the AI board's stroke width
    bool useBezier = true;
    ReplaySettings();
};

// Canvas strokes of a drawing (no augmentation).
std::vector<std::vector<drawing::Vector3>> DatasetToCanvas(const DatasetDrawing& drawing);

// Canvas strokes of an augmented copy, and the settings it is replayed with.
std::vector<std::vector<drawing::Vector3>> AugmentedCanvas(const DatasetDrawing& drawing, const Augmentation& augmentation,
                                                           std::mt19937_64& random, ReplaySettings& settings);

// The finger positions along one canvas stroke.
std::vector<drawing::Vector3> FingerPositions(const std::vector<drawing::Vector3>& stroke, float fingerStep);

// Replays the strokes on a fresh AI board and returns its picture read back.
drawing::Texture2D ReplayOnAIBoard(const std::vector<std::vector<drawing::Vector3>>& strokes,
                                   const ReplaySettings& settings);

// The random source of one copy: the same (seed, class, drawing, variant) always gives the
// same copy, whatever order or thread it is made in.
std::mt19937_64 CopyRandom(uint64_t seed, uint32_t classIndex, uint32_t drawingIndex, uint16_t variant);

// Replays the strokes as the canvas forwards them: each finger position through the player's
// point keeping, each kept point to `onNewPoint`, `onNewLine` at every stroke's start.
void ReplayAsCanvas(const std::vector<std::vector<drawing::Vector3>>& strokes, const ReplaySettings& settings,
                    const std::function<void()>& onNewLine, const std::function<void(const drawing::Vector3&)>& onNewPoint);

// The whole road for one record; empty when the recognition input refuses the drawing.
std::optional<drawing::RecognitionInput::Result> BuildInput(const DatasetDrawing& drawing, uint16_t variant,
                                                            const Augmentation& augmentation, uint64_t seed,
                                                            uint32_t classIndex, uint32_t drawingIndex);

}  // namespace doodle
