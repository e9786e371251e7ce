#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Makes elements behave as radio buttons. The first id starts out selected; its look is the caller's to set.
class RadioGroup final : public Object {
public:
    struct Callbacks {
        /// Answers whether the selection may move to that id.
        std::function<bool(const std::string& id)> onChange;
        std::function<void(rml::Element&)> onSelect;
        std::function<void(rml::Element&)> onDeselect;
    };

    /// Ids that `root` has no element for are skipped.
    RadioGroup(rml::Element& root, const std::vector<std::string>& ids, Callbacks callbacks);

    const std::string& getSelectedId() const { return _selectedId; }
    void select(const std::string& id, bool askOnChange = false);
    /// Tells `onChange` of the selected id again.
    void update();
    void cleanup() { _clicks.clear(); }

private:
    std::vector<std::pair<std::string, Ref<rml::Element>>> _elements;
    Callbacks _callbacks;
    std::string _selectedId;
    Connections _clicks;
};

} // namespace veldrane
