/*
 * Keeps a flat float array in step with a shape: the constructors tie the value count to the
 * product of the dimensions, and At finds a value through Offset. Release drops the values but
 * leaves the shape, so Offset refuses a released tensor before it looks at the index.
 */
#include "platform/inference/Tensor.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>

namespace platform::inference {

namespace {
// An empty shape counts as one value, a scalar; a zero dimension makes the count 0.
std::size_t ElementCount(const std::vector<int>& shape) {
    std::size_t count = 1;
    for (int dimension : shape) {
        if (dimension < 0) throw std::invalid_argument("tensor dimension is negative");
        count *= static_cast<std::size_t>(dimension);
    }
    return count;
}
}  // namespace

// _shape is declared before _values, so it is already filled when ElementCount reads it.
Tensor::Tensor(std::vector<int> shape) : _shape(std::move(shape)), _values(ElementCount(_shape), 0.0f) {}

Tensor::Tensor(std::vector<int> shape, std::vector<float> values) : _shape(std::move(shape)), _values(std::move(values)) {
    if (_values.size() != ElementCount(_shape)) {
        throw std::invalid_argument("tensor has " + std::to_string(_values.size()) + " values, its shape needs " +
                                    std::to_string(ElementCount(_shape)));
    }
}

std::size_t Tensor::Offset(std::initializer_list<int> index) const {
    if (_released) throw std::logic_error("tensor was released");
    if (index.size() != _shape.size()) throw std::out_of_range("tensor index has the wrong rank");
    std::size_t offset = 0;
    std::size_t dimension = 0;
    for (int i : index) {
        if (i < 0 || i >= _shape[dimension]) throw std::out_of_range("tensor index out of range");
        // For shape {2, 3} and index {1, 2} the offset goes 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5, the
        // last value.
        offset = offset * static_cast<std::size_t>(_shape[dimension]) + static_cast<std::size_t>(i);
        ++dimension;
    }
    return offset;
}

float& Tensor::At(std::initializer_list<int> index) { return _values[Offset(index)]; }
float Tensor::At(std::initializer_list<int> index) const { return _values[Offset(index)]; }

void Tensor::Release() {
    _released = true;
    // Swapping with an empty vector gives up the storage; clear() would keep the capacity.
    std::vector<float>().swap(_values);
}

std::vector<int> Tensor::ArgSortAscending() const {
    std::vector<int> order(_values.size());
    std::iota(order.begin(), order.end(), 0);
    // Scores {0.5, 0.1, 0.5} give the order {1, 0, 2}.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return _values[a] < _values[b]; });
    return order;
}

}  // namespace platform::inference
