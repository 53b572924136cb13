/*
 * Looks products up by id with a linear scan, one overload reusing the other.
 */
#include "backend/models/ProductModel.h"

#include <algorithm>

namespace Kavlo::Models {

const ProductModel* ProductModel::GetByID(const std::vector<ProductModel>& products, std::int32_t id) {
  const auto found = std::find_if(products.begin(), products.end(), [id](const auto& p) { return p.id == id; });
  return found == products.end() ? nullptr : &*found;
}

ProductModel* ProductModel::GetByID(std::vector<ProductModel>& products, std::int32_t id) {
  // Dropping const is sound because the vector itself arrived as non-const.
  return const_cast<ProductModel*>(GetByID(std::as_const(products), id));
}

}  // namespace Kavlo::Models
