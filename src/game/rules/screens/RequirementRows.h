#pragma once

#include "framework/ui/documents/Subtree.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

/// Shows a requirement result inside one element. A page keeps one, and calls `show` again after each change.
class RequirementRows {
public:
    /// `viewClose` closes the page, for rows that lead away from it.
    explicit RequirementRows(const Ref<rml::Element>& container, std::function<void()> viewClose = {})
        : _container(container), _viewClose(std::move(viewClose)) {}

    /// While the same rows are listed, their elements stay. Each has the id "req_<uid>", and the class "met" or
    /// "unmet".
    void show(const RequirementResult& result);

private:
    Weak<rml::Element> _container;
    std::function<void()> _viewClose;
    std::vector<std::string> _shownIds;
};

} // namespace veldrane
