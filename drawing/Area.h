#pragma once
// The static list of page containers: the DrawingContents of page i at index i. Emptied when the
// area goes, so each scene load builds its containers afresh.

#include <vector>

#include "engine/core/component.h"

namespace drawing {

class DrawingContents;

class Area : public engine::Component {
public:
    inline static std::vector<DrawingContents*> shapesDrawingContents;
    void on_destroy() override { shapesDrawingContents = {}; }
};

}  // namespace drawing
