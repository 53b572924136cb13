/*
 * Holds one width value, set from the prefab, that the user can pick as the current thickness.
 */
#pragma once
// A line-width choice.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace drawing {

class ThicknessSize : public engine::Component {
public:
    float value = 1;
    static void reflect(engine::Reflection<ThicknessSize>& r) { r.field("value", &ThicknessSize::value); }
};

}  // namespace drawing
