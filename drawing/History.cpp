/*
 * Keeps a page's steps in one list where everything up to the pointer is applied and everything
 * after it can be redone. Undo hides a stroke or stamp rather than deleting it, so redo only has
 * to show it again; fills are undone by searching back for the part's earlier colour. Steps hold
 * weak references, so a step whose node is gone still moves the pointer but changes nothing.
 */
#include "drawing/History.h"

#include "drawing/ShapePart.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"

namespace drawing {

namespace {
void SetButtonEnabled(engine::Node* button, bool enabled) {
    if (!button) return;
    if (auto* group = button->get_component<engine::ui::CanvasGroup>()) {
        group->interactable = enabled;
        group->alpha = enabled ? 1.0f : 0.5f;
    } else {
        button->set_active(enabled);
    }
}
}  // namespace

void History::AddToPool(Element element) {
    // With five steps and the pointer at 2, steps 4 and 3 go and the new one lands at index 3. The
    // cast keeps the comparison signed, which an empty pool with pointer -1 needs.
    while (static_cast<int>(pool.size()) - 1 > pointer) {
        Element& dropped = pool.back();
        // A dropped fill refers to a part of the page itself, so only strokes and stamps are
        // destroyed.
        if (dropped.type == EType::Object) {
            if (engine::Node* node = dropped.transform.get()) node->destroy();
        }
        pool.pop_back();
    }
    pool.push_back(std::move(element));
    pointer = static_cast<int>(pool.size()) - 1;
    CheckUndoRedoButtons();
}

void History::RemoveLastElement() {
    if (pool.empty()) return;
    pool.pop_back();
    // The pointer moves only if it would pass the end, so steps already undone stay undone.
    if (pointer >= static_cast<int>(pool.size())) pointer = static_cast<int>(pool.size()) - 1;
    CheckUndoRedoButtons();
}

void History::CleanPool() {
    pool.clear();
    pointer = -1;
    CheckUndoRedoButtons();
}

void History::Apply(const Element& element, bool forward) {
    engine::Node* node = element.transform.get();
    if (!node) return;
    if (element.type == EType::Object) {
        node->set_active(forward);
        return;
    }
    // A fill: going back restores the colour the part had before this step.
    auto* part = node->get_component<ShapePart>();
    if (!part) return;
    if (forward) {
        part->SetColor(element.color);
        part->sortingOrder = element.sortingOrder;
        return;
    }
    const Element* earlier = nullptr;
    // Starts below the pointer, so Undo must call Apply before it decrements.
    for (int i = pointer - 1; i >= 0; --i) {
        if (pool[i].type == EType::Color && pool[i].transform.get() == node) {
            earlier = &pool[i];
            break;
        }
    }
    if (earlier) {
        part->SetColor(earlier->color);
        part->sortingOrder = earlier->sortingOrder;
    } else {
        part->SetColor(engine::Color::white());
        part->ApplyInitialSortingOrder();
    }
}

void History::Undo() {
    if (!CanUndo()) return;
    Apply(pool[pointer], false);
    --pointer;
    CheckUndoRedoButtons();
}

void History::Redo() {
    if (!CanRedo()) return;
    ++pointer;
    Apply(pool[pointer], true);
    CheckUndoRedoButtons();
}

void History::CheckUndoRedoButtons() {
    SetButtonEnabled(undoBtn, CanUndo());
    SetButtonEnabled(redoBtn, CanRedo());
}

}  // namespace drawing
