/*
 * Holds shop data as plain value records: a shop list owns its products, and a product may own
 * bundled extras and further products. Each record has a constexpr describe overload that pairs
 * text names with member pointers, so generic code can walk the fields without knowing the type.
 * Where a field has two names, the second is another outside spelling. A new member therefore
 * needs an entry in describe as well as a declaration.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

struct ProductItemsModel {
  std::int32_t coin = 0;
  float accAmount = 0;
  std::int32_t accPeriod = 0;

  bool operator==(const ProductItemsModel&) const = default;
};

// std::type_identity carries the record as a template argument, so argument-dependent lookup finds
// this overload as long as it stays in the record's namespace.
constexpr auto describe(std::type_identity<ProductItemsModel>) {
  using R = ProductItemsModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("ProductItemsModel", field("coin", &R::coin),
                                          field("accAmount", "acc_amount", &R::accAmount),
                                          field("accPeriod", "acc_period", &R::accPeriod));
}

// A shop product, pen, avatar or pack item.
struct ProductModel {
  // How a product is paid for (`buyType`).
  static constexpr std::int32_t BuyWithCoins = 1;
  static constexpr std::int32_t BuyInStore = 2;
  static constexpr std::int32_t BuyWithVideos = 5;
  // How a pen is recharged (`chargeType`).
  static constexpr std::int32_t ChargeWithCoins = 1;
  static constexpr std::int32_t ChargeWithVideos = 5;
  static constexpr std::int32_t ChargeUnlimited = 6;

  std::int32_t id = 0;
  // An empty optional means no text is held, which compares unequal to an empty string.
  std::optional<std::string> name;
  std::optional<std::string> image;
  std::optional<std::string> tag;
  std::optional<std::string> title;
  std::optional<std::string> attributionToken;
  std::int32_t amount = 0;
  std::optional<ProductItemsModel> itemsObjects;
  double price = 0;
  // The default 0 matches none of the buyType constants above, so an unset value stays distinct
  // from 1, 2 and 5.
  std::int32_t buyType = 0;
  bool isOpen = false;
  std::int32_t list = 0;
  std::int32_t level = 0;
  std::int32_t color = 0;
  std::int32_t penType = 0;
  float remainingCharge = 0;
  float maxCharge = 0;
  std::int32_t chargeType = 0;
  std::int32_t chargeValue = 0;
  // std::vector accepts the still incomplete ProductModel as its element type, which std::optional
  // or a direct member would not.
  std::vector<ProductModel> itemsInPack;
  std::optional<std::string> itemType;

  // The first product of `products` with this id, or null.
  static const ProductModel* GetByID(const std::vector<ProductModel>& products, std::int32_t id);
  // The pointer refers into `products` and dangles once the vector reallocates or drops the
  // element.
  static ProductModel* GetByID(std::vector<ProductModel>& products, std::int32_t id);

  // Comparison goes down into itemsInPack, where order counts.
  bool operator==(const ProductModel&) const = default;
};

constexpr auto describe(std::type_identity<ProductModel>) {
  using R = ProductModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "ProductModel", field("id", &R::id), field("name", &R::name), field("image", &R::image),
      field("tag", &R::tag), field("title", &R::title),
      field("attributionToken", "attribution_token", &R::attributionToken), field("amount", &R::amount),
      field("itemsObjects", &R::itemsObjects), field("price", "value", &R::price),
      field("buyType", "buy_type", &R::buyType), field("isOpen", "is_open", &R::isOpen), field("list", &R::list),
      field("level", &R::level), field("color", &R::color), field("penType", "type", &R::penType),
      field("remainingCharge", "remaining_charge", &R::remainingCharge),
      field("maxCharge", "max_charge", &R::maxCharge), field("chargeType", "charge_type", &R::chargeType),
      field("chargeValue", "charge_value", &R::chargeValue),
      field("itemsInPack", "items_in_pack", &R::itemsInPack), field("itemType", "item_type", &R::itemType));
}

// One shop list: a title and its products.
struct ProductsListModel {
  std::vector<ProductModel> products;
  std::optional<std::string> name;

  bool operator==(const ProductsListModel&) const = default;
};

constexpr auto describe(std::type_identity<ProductsListModel>) {
  using R = ProductsListModel;
  using tramzo::serialization::field;
  // The products go by "items" and the list's name by "title" as second names.
  return tramzo::serialization::record<R>("ProductsListModel", field("products", "items", &R::products),
                                          field("name", "title", &R::name));
}

}  // namespace Kavlo::Models
