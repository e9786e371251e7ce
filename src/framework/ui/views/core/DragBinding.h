#pragma once

#include "framework/ui/views/core/CallbackBinding.h"

namespace veldrane {

/// Works out where the dragged view must stand. One view is dragged at a time.
///
/// It gives its model default `onDragStart` and `onDragEnd` callbacks, so a model sets its own after `onDrag`.
class DragBinding final : public CallbackBindingOf<DragEvent> {
public:
    explicit DragBinding(ViewModel& model);

    /// The first event of a drag fixes where the pointer holds the view.
    static void SetDragging(ViewModel& model, DragEvent& event);
    static void EndDragging(DragEvent& event);
    /// Empty between drags.
    static Ref<ViewModel> GetDragging();

private:
    void handleEvent(ViewEvent& event) override;
};

class DragStartBinding final : public CallbackBindingOf<DragStartEvent> {
public:
    using CallbackBindingOf::CallbackBindingOf;

private:
    void handleEvent(ViewEvent& event) override;
};

class DragEndBinding final : public CallbackBindingOf<DragEndEvent> {
public:
    using CallbackBindingOf::CallbackBindingOf;

private:
    void handleEvent(ViewEvent& event) override;
};

class DragOverBinding final : public CallbackBindingOf<DragOverEvent> {
public:
    using CallbackBindingOf::CallbackBindingOf;

private:
    void handleEvent(ViewEvent& event) override;
};

/// Swallows the drag-out that the engine sends straight after a drop.
class DragOutBinding final : public CallbackBindingOf<DragOutEvent> {
public:
    using CallbackBindingOf::CallbackBindingOf;

private:
    void handleEvent(ViewEvent& event) override;
};

class DragDropBinding final : public CallbackBindingOf<DragDropEvent> {
public:
    using CallbackBindingOf::CallbackBindingOf;

private:
    void handleEvent(ViewEvent& event) override;
};

} // namespace veldrane
