/*
 * Joins the groups of shots into one list, built on the first call and kept for the run.
 */
#include "tools/screenshots/Shots.h"

namespace screenshots {

std::vector<Shot> app_service_shots();
std::vector<Shot> match_shots();

const std::vector<Shot>& all_shots() {
  static const std::vector<Shot> shots = [] {
    std::vector<Shot> all;
    // The order here is the listing order.
    for (auto* group : {&app_service_shots, &match_shots}) {
      for (auto& shot : group()) all.push_back(std::move(shot));
    }
    return all;
  }();
  return shots;
}

}  // namespace screenshots
