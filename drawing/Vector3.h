#pragma once
// The three-float points strokes are kept in (canvas units, z = depth).

#include <cmath>

namespace drawing {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // The unit vector along this one; a (near) zero vector gives zero.
    Vector3 Normalized() const {
        float length = Magnitude();
        return length > 1e-5f ? *this * (1.0f / length) : Vector3{};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

}  // namespace drawing
