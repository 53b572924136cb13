#pragma once
// The navigation stack: last in, first out, with removal from the middle for items that close
// out of turn. Scene entries are owned by the stack; pages and dialogs belong to their nodes
// and leave the stack when destroyed.

#include <cstddef>
#include <memory>
#include <vector>

namespace UiNavigationManager {

class NavigationItem;

class NavigationStack {
 public:
  void Push(NavigationItem& item);
  // The top item, or null when empty.
  NavigationItem* Peek() const;
  // The top entry held, for callers that go on using it after it may have left the stack.
  std::shared_ptr<NavigationItem> PeekShared() const { return entries_.empty() ? nullptr : entries_.back(); }
  // The item `depth` places below the top (0: the top), or null.
  NavigationItem* PeekBelow(std::size_t depth) const;
  // The popped or removed entry is handed back, so that a scene entry outlives its own removal
  // while it is still at work.
  std::shared_ptr<NavigationItem> Pop();
  // Takes `item` out wherever it is; null when it was not on the stack.
  std::shared_ptr<NavigationItem> Remove(const NavigationItem& item);
  bool Contains(const NavigationItem& item) const;
  void Clear() { entries_.clear(); }
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Bottom first.
  std::vector<NavigationItem*> Items() const;

 private:
  std::vector<std::shared_ptr<NavigationItem>> entries_;
};

}  // namespace UiNavigationManager
