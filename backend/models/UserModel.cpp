/*
 * Compares user names without regard to ASCII case.
 */
#include "backend/models/UserModel.h"

namespace Kavlo::Models {
namespace {

// Only A to Z change, so the bytes of accented UTF-8 letters must match exactly.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool UserModel::IsSameUser(std::string_view name) const {
  if (!username) return false;
  const std::string_view own = *username;
  if (own.size() != name.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (lowered(own[i]) != lowered(name[i])) return false;
  return true;
}

}  // namespace Kavlo::Models
