/*
 * Keeps a shape and a flat row-major float buffer in step. Both constructors size or check the
 * buffer through element_count, and both at overloads go through offset, which turns a full index
 * into a buffer position or throws. After release the shape stays but the values are gone, so
 * offset refuses a released tensor.
 */
#include "platform/inference/tensor.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>

namespace platform::inference {

namespace {
// An empty shape counts as one value, and a zero dimension makes the count zero.
std::size_t element_count(const std::vector<int>& shape) {
  std::size_t count = 1;
  for (int dimension : shape) {
    if (dimension < 0) throw std::invalid_argument("tensor dimension is negative");
    count *= static_cast<std::size_t>(dimension);
  }
  return count;
}
}  // namespace

Tensor::Tensor(std::vector<int> shape) : shape_(std::move(shape)), values_(element_count(shape_), 0.0f) {}

Tensor::Tensor(std::vector<int> shape, std::vector<float> values)
    : shape_(std::move(shape)), values_(std::move(values)) {
  if (values_.size() != element_count(shape_)) {
    throw std::invalid_argument("tensor has " + std::to_string(values_.size()) + " values, its shape needs " +
                                std::to_string(element_count(shape_)));
  }
}

std::size_t Tensor::offset(std::initializer_list<int> index) const {
  if (released_) throw std::logic_error("tensor was released");
  if (index.size() != shape_.size()) throw std::out_of_range("tensor index has the wrong rank");
  std::size_t offset = 0;
  std::size_t dimension = 0;
  for (int i : index) {
    if (i < 0 || i >= shape_[dimension]) throw std::out_of_range("tensor index out of range");
    // Row-major folding: shape {2, 3, 4} with index {1, 2, 3} gives (1 * 3 + 2) * 4 + 3 = 23.
    offset = offset * static_cast<std::size_t>(shape_[dimension]) + static_cast<std::size_t>(i);
    ++dimension;
  }
  return offset;
}

float& Tensor::at(std::initializer_list<int> index) { return values_[offset(index)]; }
float Tensor::at(std::initializer_list<int> index) const { return values_[offset(index)]; }

void Tensor::release() {
  released_ = true;
  // clear() would keep the capacity; swapping with an empty vector gives the memory back.
  std::vector<float>().swap(values_);
}

std::vector<int> Tensor::arg_sort_ascending() const {
  std::vector<int> order(values_.size());
  std::iota(order.begin(), order.end(), 0);
  // Scores {0.3, 0.1, 0.3} give {1, 0, 2}.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return values_[a] < values_[b]; });
  return order;
}

}  // namespace platform::inference
