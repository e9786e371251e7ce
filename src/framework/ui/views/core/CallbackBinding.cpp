#include "framework/ui/views/core/CallbackBinding.h"

#include "framework/core/containers/Collections.h"
#include "framework/ui/views/core/DragBinding.h"

namespace veldrane {
namespace {

struct CallbackKind {
    std::string_view eventName;
    Ref<ViewBinding> (*create)(ViewModel&);
};

template <class Event, class Binding = CallbackBindingOf<Event>> constexpr CallbackKind kind() {
    return {Event::NAME, [](ViewModel& model) -> Ref<ViewBinding> { return make<Binding>(model); }};
}

constexpr CallbackKind kCallbackKinds[] = {
    kind<AnimationStartEvent>(),
    kind<BottomThresholdEvent>(),
    kind<ClickEvent>(),
    kind<DragDropEvent, DragDropBinding>(),
    kind<DragEndEvent, DragEndBinding>(),
    kind<DragEvent, DragBinding>(),
    kind<DragOutEvent, DragOutBinding>(),
    kind<DragOverEvent, DragOverBinding>(),
    kind<DragStartEvent, DragStartBinding>(),
    kind<HideEvent>(),
    kind<LiftRefreshEvent>(),
    kind<LongPressEvent>(),
    kind<MouseDownEvent>(),
    kind<MouseUpEvent>(),
    kind<MouseOutEvent>(),
    kind<PullRefreshEvent>(),
    kind<ResizeEvent>(),
    kind<ShowEvent>(),
};

const CallbackKind* findKind(std::string_view callbackName) {
    for (const CallbackKind& candidate : kCallbackKinds) {
        if (ViewEvent::CallbackNameFor(candidate.eventName) == callbackName)
            return &candidate;
    }
    return nullptr;
}

} // namespace

Ref<ComponentInterface> CallbackBinding::createComponent(rml::Element& element) {
    const Ref<ViewModel> model = viewModel();
    if (model->has(propertyName()))
        return make<EventComponent>(element, _eventClass, model.get());
    return make<ViewComponent>(element);
}

void CallbackBinding::setValue(Key /*key*/, const Value& value) {
    // The model looks its callback up as it fires, so one that is merely replaced needs no new listener.
    const bool listening = bool(component<EventComponent>());
    if (listening == value.isPresent())
        return;
    const Ref<rml::Element> element = component<ViewComponent>()->element();
    unbind();
    bind(*element);
}

CallbackFactoryBinding::CallbackFactoryBinding(ViewModel& model)
    : ViewBinding(model), _watching(model.addTableListener([this](const ViewModel::Change& change) {
          if (change.value.isFunction())
              addBinding(change.key);
      })) {}

void CallbackFactoryBinding::addBinding(std::string_view callbackName) {
    const CallbackKind* found = findKind(callbackName);
    if (!found || collections::contains(_served, callbackName))
        return;
    _served.emplace_back(callbackName);
    const Ref<ViewModel> model = viewModel();
    const Ref<ViewBinding> binding = found->create(*model);
    model->addBinding(binding);
    if (const Ref<rml::Element> element = model->getImpl())
        binding->bind(*element);
}

} // namespace veldrane
