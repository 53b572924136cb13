#pragma once
// Undo and redo of one page: a list of applied steps (strokes, stamps and fills) and a pointer
// to the last applied one.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace drawing {

class History : public engine::Component {
public:
    enum class EType : int32_t { Object = 0, Color = 1 };
    struct Element {
        EType type = EType::Object;
        engine::Weak<engine::Node> transform;  // the stroke, stamp or part
        engine::Color color;
        int sortingOrder = 0;
    };

    int pointer = -1;
    std::vector<Element> pool;
    engine::Node* undoBtn = nullptr;
    engine::Node* redoBtn = nullptr;

    // Drops every element after the pointer (deleting their strokes and stamps), appends
    // `element` and moves the pointer to it.
    void AddToPool(Element element);
    // Drops the last element (a discarded tap).
    void RemoveLastElement();
    void CleanPool();
    void Undo();
    void Redo();
    bool CanUndo() const { return pointer >= 0; }
    bool CanRedo() const { return pointer + 1 < static_cast<int>(pool.size()); }
    const Element* Last() const { return pool.empty() ? nullptr : &pool.back(); }
    // Enables or disables the undo and redo buttons to match.
    void CheckUndoRedoButtons();

private:
    void Apply(const Element& element, bool forward);
};

}  // namespace drawing
