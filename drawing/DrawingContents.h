#pragma once
// The container of one page's strokes and stamps, with the colours and sorting orders of the
// page's colourable parts.

#include <map>
#include <string>

#include "drawing/Gradient.h"
#include "engine/core/component.h"

namespace drawing {

class DrawingContents : public engine::Component {
public:
    std::map<std::string, Gradient> shapePartsColors;
    std::map<std::string, int> shapePartsSortingOrder;
    int currentSortingOrder = 0;
    int lastPartSortingOrder = 0;
};

}  // namespace drawing
