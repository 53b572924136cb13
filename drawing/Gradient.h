#pragma once
// A colour gradient along a stroke: colour keys and alpha keys, each at a time 0-1.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace drawing {

struct GradientColorKey {
    engine::Color color;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    std::vector<GradientColorKey> colorKeys{{engine::Color::white(), 0}, {engine::Color::white(), 1}};
    std::vector<GradientAlphaKey> alphaKeys{{1, 0}, {1, 1}};

    static Gradient Solid(engine::Color color);
    // The colour at `time` (0-1); keys outside the range clamp.
    engine::Color Evaluate(float time) const;
    // The colour of the first colour key (a content's "colour").
    engine::Color FirstColor() const;
};

}  // namespace drawing

namespace engine {
// A prefab gives a gradient as one colour (a solid gradient) or as {"colors": [first, …, last]}
// spread evenly along the stroke; copies keep every key.
template <>
struct FieldValue<drawing::Gradient> {
    static void read(drawing::Gradient& out, const PrefabValue& v, PrefabReader& reader) {
        if (v.is_object()) {
            const auto colors = v.member("colors");
            if (!colors || !colors->is_array() || colors->size() < 2)
                throw PrefabError("a gradient object needs \"colors\": two colours or more");
            out.colorKeys.clear();
            out.alphaKeys.clear();
            const std::size_t n = colors->size();
            for (std::size_t i = 0; i < n; ++i) {
                Color color;
                FieldValue<Color>::read(color, colors->at(i), reader);
                const float time = static_cast<float>(i) / static_cast<float>(n - 1);
                out.colorKeys.push_back({color, time});
                out.alphaKeys.push_back({color.a, time});
            }
            return;
        }
        Color color;
        FieldValue<Color>::read(color, v, reader);
        out = drawing::Gradient::Solid(color);
    }
    static void copy(const drawing::Gradient& from, drawing::Gradient& to, const CloneMap&) { to = from; }
};
}  // namespace engine
