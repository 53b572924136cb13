#pragma once
// A dense float tensor handed between the game and the inference worker.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace platform::inference {

class Tensor {
public:
    // A tensor of the given shape filled with zeros.
    explicit Tensor(std::vector<int> shape);
    Tensor(std::vector<int> shape, std::vector<float> values);

    const std::vector<int>& Shape() const { return _shape; }
    std::size_t Length() const { return _values.size(); }

    // Element access by full index (one index per dimension, row-major order).
    float& At(std::initializer_list<int> index);
    float At(std::initializer_list<int> index) const;

    std::span<float> Values() { return _values; }
    std::span<const float> Values() const { return _values; }

    // Frees the values. Releasing twice, or reading the shape afterwards, is harmless;
    // the values of a released tensor are empty.
    void Release();
    bool IsReleased() const { return _released; }

    // Class indices ordered by ascending score (ties keep index order), as the game ranks guesses.
    std::vector<int> ArgSortAscending() const;

private:
    std::size_t Offset(std::initializer_list<int> index) const;

    std::vector<int> _shape;
    std::vector<float> _values;
    bool _released = false;
};

using TensorPtr = std::shared_ptr<Tensor>;

}  // namespace platform::inference
