#pragma once
// Sizes shared by the player's board, the hidden AI board and the dataset tool, so that a
// replayed dataset drawing and a finger drawing reach the network at the same scale.
//
// Canvas units: x from the canvas centre, y upwards from the drawing board's centre
// (DrawingBoardPosition). The player's board is a square of BoardSide units.
//
// The AI board is a square picture of AIBoardPixels pixels that covers AIBoardUnits canvas units
// centred on the board centre (a little more than the board, so a stroke that runs to the edge
// is not cut): one pixel is AIBoardUnits / AIBoardPixels = 4 canvas units. Its strokes are
// AIStrokeWidth canvas units wide (3.75 pixels), opaque black on white.

namespace drawing::board {

inline constexpr float BoardSide = 1000.0f;
// The stroke template's offsetBetweenPoints: a finger moving at an everyday speed covers more
// than this between frames, so every frame keeps a point; a resting finger keeps none.
inline constexpr float LineSpacing = 10.0f;
inline constexpr float AIStrokeWidth = 15.0f;
inline constexpr int AIBoardPixels = 256;
inline constexpr float AIBoardUnits = 1024.0f;
inline constexpr float AIPixelsPerUnit = AIBoardPixels / AIBoardUnits;

}  // namespace drawing::board
