/*
 * Finds a stroke's colour by linear blending between neighbouring keys. Evaluate samples the
 * colour keys and the alpha keys separately through one template, and the alpha sample replaces
 * the alpha that came with the colour. Key lists are expected in ascending time, because the
 * search stops at the first key not earlier than the asked time.
 */
#include "drawing/Gradient.h"

#include <algorithm>

namespace drawing {

namespace {
template <class Key, class Value>
Value Sample(const std::vector<Key>& keys, float time, Value (*value)(const Key&), Value fallback) {
    if (keys.empty()) return fallback;
    if (time <= keys.front().time) return value(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            // With keys at 0 and 0.5, time 0.125 gives t = 0.25, a quarter of the way from a to b.
            float t = span > 0 ? (time - keys[i - 1].time) / span : 1;
            Value a = value(keys[i - 1]), b = value(keys[i]);
            return a + (b - a) * t;
        }
    }
    return value(keys.back());
}
engine::Color KeyColor(const GradientColorKey& key) { return key.color; }
float KeyAlpha(const GradientAlphaKey& key) { return key.alpha; }
}  // namespace

Gradient Gradient::Solid(engine::Color color) {
    Gradient gradient;
    gradient.colorKeys = {{color, 0}, {color, 1}};
    gradient.alphaKeys = {{color.a, 0}, {color.a, 1}};
    return gradient;
}

engine::Color Gradient::Evaluate(float time) const {
    engine::Color color = Sample(colorKeys, time, &KeyColor, engine::Color::white());
    color.a = Sample(alphaKeys, time, &KeyAlpha, 1.0f);
    return color;
}

engine::Color Gradient::FirstColor() const { return colorKeys.empty() ? engine::Color::white() : colorKeys.front().color; }

}  // namespace drawing
