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

  const std::vector<int>& shape() const { return shape_; }
  std::size_t length() const { return values_.size(); }

  // Element access by full index (one index per dimension, row-major order).
  float& at(std::initializer_list<int> index);
  float at(std::initializer_list<int> index) const;

  std::span<float> values() { return values_; }
  std::span<const float> values() const { return values_; }

  // Frees the values. Releasing twice, or reading the shape afterwards, is harmless;
  // the values of a released tensor are empty.
  void release();
  bool is_released() const { return released_; }

  // Class indices ordered by ascending score (ties keep index order), as the game ranks guesses.
  std::vector<int> arg_sort_ascending() const;

 private:
  std::size_t offset(std::initializer_list<int> index) const;

  std::vector<int> shape_;
  std::vector<float> values_;
  bool released_ = false;
};

using TensorPtr = std::shared_ptr<Tensor>;

}  // namespace platform::inference
