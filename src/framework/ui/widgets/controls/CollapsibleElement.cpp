/*
 * Derives the classes from the stored options on each `update`, so that at most one of the three
 * states shows.
 */
#include "framework/ui/widgets/controls/CollapsibleElement.h"

namespace veldrane {

CollapsibleElement::CollapsibleElement(Ref<rml::Element> element, Options options)
    : _element(std::move(element)), _state(std::move(options)) {
    update();
}

void CollapsibleElement::update() const {
    const auto setClass = [this](const std::string& name, bool on) {
        // An empty name means that the state has no class.
        if (!name.empty())
            _element->SetClass(name, on);
    };
    setClass(_state.inactive_class, _state.is_disabled);
    setClass(_state.collapsed_class, !_state.is_disabled && _state.is_collapsed);
    setClass(_state.expanded_class, !_state.is_disabled && !_state.is_collapsed);
}

bool CollapsibleElement::toggleCollapse() {
    // The state flips even while the element is disabled, though only the inactive class shows
    // then.
    _state.is_collapsed = !_state.is_collapsed;
    update();
    return _state.is_collapsed;
}

} // namespace veldrane
