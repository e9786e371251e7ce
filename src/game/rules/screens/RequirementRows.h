#pragma once

#include "framework/ui/documents/Subtree.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

/// Shows a requirement result inside one element. A page keeps one, and calls `show` again after each change.
class RequirementRows {
public:
    /// A button that a page offers on one row, such as a donation toward a cost.
    struct RowButton {
        std::string label;
        bool enabled = true;
        std::function<void()> onClick;
    };
    /// Asked for every row that is shown; nothing leaves the row without a button.
    using RowButtons = std::function<std::optional<RowButton>(const RequirementRow&)>;
    /// Asked for every row that is shown; nothing keeps the row's own second line.
    using RowDetails = std::function<std::optional<std::string>(const RequirementRow&)>;

    /// `viewClose` closes the page, for rows that lead away from it.
    explicit RequirementRows(const Ref<rml::Element>& container, std::function<void()> viewClose = {})
        : _container(container), _viewClose(std::move(viewClose)) {}

    /// While the same rows are listed, their elements stay. Each has the id "req_<uid>", and the class "met" or
    /// "unmet".
    void show(const RequirementResult& result);
    /// The row's button is its element "right_btn" inside "get_more_container".
    void setRowButtons(RowButtons buttons) { _buttons = std::move(buttons); }
    /// A page whose rows count something other than what the player holds says so on their second line.
    void setRowDetails(RowDetails details) { _details = std::move(details); }

private:
    Weak<rml::Element> _container;
    std::function<void()> _viewClose;
    RowButtons _buttons;
    RowDetails _details;
    std::vector<std::string> _shownIds;
};

} // namespace veldrane
