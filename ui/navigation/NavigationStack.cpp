/*
 * Stores the entries in a vector with the top at the back, identified by address. Scene entries
 * are held by owning pointers and components by non-owning ones, so a component must be removed
 * before it is destroyed, which NavigationItem::on_destroy does.
 */
#include "ui/navigation/NavigationStack.h"

#include <algorithm>

#include "ui/navigation/SceneController.h"

namespace UiNavigationManager {

// The empty owner in the second case makes a pointer that deletes nothing when dropped. Pushing an
// item twice gives two entries.
void NavigationStack::Push(NavigationItem& item) {
  // A scene entry lives as long as the stack holds it; a component's node owns the component.
  if (auto* scene = dynamic_cast<SceneController*>(&item))
    entries_.push_back(scene->shared_from_this());
  else
    entries_.push_back(std::shared_ptr<NavigationItem>(std::shared_ptr<void>(), &item));
}

NavigationItem* NavigationStack::Peek() const { return PeekBelow(0); }

NavigationItem* NavigationStack::PeekBelow(std::size_t depth) const {
  // The check comes before the unsigned subtraction: with three entries, depth 0 reads index 2 and
  // depth 3 gives null.
  return depth < entries_.size() ? entries_[entries_.size() - 1 - depth].get() : nullptr;
}

std::shared_ptr<NavigationItem> NavigationStack::Pop() {
  if (entries_.empty()) return nullptr;
  std::shared_ptr<NavigationItem> top = std::move(entries_.back());
  entries_.pop_back();
  return top;
}

// Searches from the top, so of two entries for the same item the upper one goes.
std::shared_ptr<NavigationItem> NavigationStack::Remove(const NavigationItem& item) {
  auto it = std::find_if(entries_.rbegin(), entries_.rend(), [&](const auto& e) { return e.get() == &item; });
  if (it == entries_.rend()) return nullptr;
  std::shared_ptr<NavigationItem> removed = std::move(*it);
  // base() of a reverse iterator points one element past it, hence the step with next to erase the
  // found entry itself.
  entries_.erase(std::next(it).base());
  return removed;
}

bool NavigationStack::Contains(const NavigationItem& item) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == &item; });
}

std::vector<NavigationItem*> NavigationStack::Items() const {
  std::vector<NavigationItem*> out;
  for (const auto& e : entries_) out.push_back(e.get());
  return out;
}

}  // namespace UiNavigationManager
