/*
 * Tracks one selected id among a set of elements and reports changes through callbacks. Clicks ask
 * `onChange` first; a direct `select` skips that question unless told otherwise.
 */
#include "framework/ui/widgets/controls/RadioGroup.h"

#include <algorithm>

namespace veldrane {

RadioGroup::RadioGroup(rml::Element& root, const std::vector<std::string>& ids, Callbacks callbacks)
    : _callbacks(std::move(callbacks)), _selectedId(ids.empty() ? "" : ids.front()) {
    for (const std::string& id : ids) {
        const Ref<rml::Element> element = root.GetElementById(id);
        if (!element)
            continue;
        _elements.emplace_back(id, element);
        _clicks += element->AddEventListener("click", guard([this, id](rml::Event&) { select(id, true); }),
                                             rml::Phase::Capture);
    }
}

void RadioGroup::select(const std::string& id, bool askOnChange) {
    // Selecting the current id again ends here, before `onChange` is asked.
    if (id == _selectedId || (askOnChange && _callbacks.onChange && !_callbacks.onChange(id)))
        return;
    const auto chosen =
        std::find_if(_elements.begin(), _elements.end(), [&](const auto& entry) { return entry.first == id; });
    if (chosen == _elements.end())
        return;
    if (_callbacks.onSelect)
        _callbacks.onSelect(*chosen->second);
    // `onDeselect` is called for all the other elements, not just the one selected before, so it
    // must bear being repeated.
    for (const auto& [otherId, element] : _elements) {
        if (otherId != id && _callbacks.onDeselect)
            _callbacks.onDeselect(*element);
    }
    // Set last, so during the callbacks `getSelectedId` still gives the old id.
    _selectedId = id;
}

void RadioGroup::update() {
    if (_callbacks.onChange && !_selectedId.empty())
        _callbacks.onChange(std::string(_selectedId));
}

} // namespace veldrane
