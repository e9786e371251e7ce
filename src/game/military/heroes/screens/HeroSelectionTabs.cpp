/*
 * Keeps the selected tab in a Watcher that is shared with the document as tab_state. selectTab
 * writes to that state and the listener reads from it, so a change of the value takes one path to
 * the owner's callback, whichever side made it.
 */
#include "game/military/heroes/screens/HeroSelectionTabs.h"

#include "framework/data/Watcher.h"
#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

HeroSelectionTabs::HeroSelectionTabs(DocumentController& document, std::string_view tabsElement, Value tabsInfo,
                                     OnSelected onSelectedTab, std::optional<int> initSelection)
    : _state(make<Watcher>(Value{{"selected", initSelection.value_or(1)}})) {
    // An empty std::function throws when called, so no listener is added for it.
    if (onSelectedTab) {
        // The connection is kept in a member, so the registration belongs to this object.
        _listener = _state->addListener(
            "selected"_k, [onSelectedTab](const Watcher::Change& change) { onSelectedTab(change.value.integer()); });
    }
    document.bindElement(tabsElement, {{"tabs", std::move(tabsInfo)}, {"tab_state", _state}});
}

Ref<HeroSelectionTabs> HeroSelectionTabs::Bind(DocumentController& document, std::string_view tabsElement,
                                               Value tabsInfo, OnSelected onSelectedTab,
                                               std::optional<int> initSelection) {
    return make<HeroSelectionTabs>(document, tabsElement, std::move(tabsInfo), std::move(onSelectedTab), initSelection);
}

void HeroSelectionTabs::selectTab(int index) {
    _state->set("selected"_k, index);
}

int HeroSelectionTabs::selected() const {
    return _state->get("selected"_k).integer();
}

} // namespace veldrane
