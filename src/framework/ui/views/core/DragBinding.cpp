#include "framework/ui/views/core/DragBinding.h"

#include "base/Numbers.h"
#include "base/Runtime.h"

namespace veldrane {
namespace {

/// A flag rather than the dropped model, which the target must not keep alive.
constexpr Key kDropMarker = "_drop"_k;

struct DragState {
    Weak<ViewModel> dragging;
    double offset_x = 0, offset_y = 0;
};

double grabOffset(const Value& edge, int pointer) {
    return edge ? safenumber(edge) - pointer : 0;
}

} // namespace

DragBinding::DragBinding(ViewModel& model) : CallbackBindingOf(model) {
    model.on<DragStartEvent>([](ViewModel& dragged, DragStartEvent& event) { SetDragging(dragged, event); });
    model.on<DragEndEvent>([](DragEndEvent& event) { EndDragging(event); });
}

void DragBinding::SetDragging(ViewModel& model, DragEvent& event) {
    DragState& state = Runtime::get<DragState>();
    if (state.dragging.get() != &model)
        state = {&model, grabOffset(model.get("left"_k), event.x), grabOffset(model.get("top"_k), event.y)};
    event.setLeftOffset(state.offset_x);
    event.setTopOffset(state.offset_y);
}

void DragBinding::EndDragging(DragEvent& event) {
    if (const Ref<ViewModel> dragged = GetDragging()) {
        event.setLeft(dragged->get("left"_k).number(event.left));
        event.setTop(dragged->get("top"_k).number(event.top));
    }
    Runtime::get<DragState>() = {};
}

Ref<ViewModel> DragBinding::GetDragging() {
    return Runtime::get<DragState>().dragging.lock();
}

void DragBinding::handleEvent(ViewEvent& event) {
    SetDragging(*viewModel(), static_cast<DragEvent&>(event));
    CallbackBinding::handleEvent(event);
}

void DragStartBinding::handleEvent(ViewEvent& event) {
    DragBinding::SetDragging(*viewModel(), static_cast<DragEvent&>(event));
    CallbackBinding::handleEvent(event);
}

void DragEndBinding::handleEvent(ViewEvent& event) {
    DragBinding::EndDragging(static_cast<DragEvent&>(event));
    CallbackBinding::handleEvent(event);
}

void DragOverBinding::handleEvent(ViewEvent& event) {
    static_cast<DragOverEvent&>(event).setDragged(DragBinding::GetDragging());
    CallbackBinding::handleEvent(event);
}

void DragOutBinding::handleEvent(ViewEvent& event) {
    if (viewModel()->get(kDropMarker)) {
        viewModel()->set(kDropMarker, false);
        return;
    }
    static_cast<DragOutEvent&>(event).setDragged(DragBinding::GetDragging());
    CallbackBinding::handleEvent(event);
}

void DragDropBinding::handleEvent(ViewEvent& event) {
    auto& drop = static_cast<DragDropEvent&>(event);
    drop.setDrop(DragBinding::GetDragging());
    viewModel()->set(kDropMarker, drop.isDrop());
    CallbackBinding::handleEvent(event);
}

} // namespace veldrane
