#include "game/rules/screens/RequirementRows.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "game/rules/requirements/RequirementListUtil.h"

#include <cmath>

namespace veldrane {

namespace {

bool isCounted(const RequirementRow& row) {
    using namespace RequirementKind;
    return row.have && (row.type == kResource || row.type == kCurrency || row.type == kItem || row.type == kTroop ||
                        row.type == kCraftResource);
}

std::string detailOf(const RequirementRow& row, const RequirementDisplay& display) {
    // A skill's row names the skill only; the level it asks for goes on the second line.
    if (row.type == RequirementKind::kHeroSkill || row.type == RequirementKind::kBeastSkill)
        return localize("requirements_skill_level", {{"level", comma_format(std::ceil(row.need))}});
    if (!isCounted(row))
        return display.name_2;
    // Amounts that the player weighs against each other keep every digit, so that a shortfall never rounds away.
    return localize("requirements_have_need",
                    {{"have", comma_format(std::floor(*row.have))}, {"need", comma_format(std::ceil(row.need))}});
}

Markup rowMarkup(const std::string& id) {
    return markup("<div id='{}' class='row'><img id='icon' class='icon'/>"
                  "<div class='grow'><div id='name' class='bold'/><div id='detail' class='small muted'/></div>"
                  "<div id='get_more_container' class='hide'><div id='right_btn' class='button compact primary'/></div>"
                  "<img id='mark' style='width: 16pt; height: 16pt;'/></div>",
                  id);
}

void fillButton(const Subtree& element, const std::optional<RequirementRows::RowButton>& button) {
    element.setVisible("get_more_container", button.has_value());
    if (!button)
        return;
    element.setText("right_btn", button->label);
    element.setEnabled("right_btn", button->enabled);
    const Ref<rml::Element> target = element.find("right_btn");
    if (!target)
        return;
    target->BindEvent("click", [onClick = button->enabled ? button->onClick : nullptr](rml::Event& event) {
        event.StopPropagation();
        if (onClick)
            onClick();
    });
}

void fill(const Subtree& element, const RequirementRow& row, const RequirementDisplay& display,
          std::optional<std::string> ownDetail) {
    const std::string detail = ownDetail ? std::move(*ownDetail) : detailOf(row, display);
    element.setImage("icon", display.image);
    element.setText("name", display.name);
    element.setText("detail", detail);
    element.setVisible("detail", !detail.empty());
    element.setImage("mark", row.passed ? "icon_check.svg" : "icon_cross.svg");
    element.root()->SetClass("met", row.passed);
    element.root()->SetClass("unmet", !row.passed);
    element.root()->BindEvent("click", [onClick = row.passed ? nullptr : display.on_click](rml::Event&) {
        if (onClick)
            onClick();
    });
}

} // namespace

void RequirementRows::show(const RequirementResult& result) {
    const Ref<rml::Element> container = _container.lock();
    if (!container)
        return;

    std::vector<std::pair<RequirementRow, RequirementDisplay>> rows;
    std::vector<std::string> ids;
    for (RequirementRow& row : RequirementListUtil::GetOrderedReqArray(result)) {
        if (std::optional<RequirementDisplay> display = RequirementListUtil::Process(row, _viewClose)) {
            // The row of a full research queue carries the uid of a research, which may have a row too.
            ids.push_back("req_" + (row.type == RequirementKind::kResearchQueue ? row.type : row.uid));
            rows.emplace_back(std::move(row), std::move(*display));
        }
    }
    if (ids != _shownIds) {
        container->SetInnerRML({});
        for (const std::string& id : ids)
            container->AppendChildFromRML(rowMarkup(id));
        _shownIds = ids;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Subtree element = Subtree(container).within(ids[i]);
        const std::optional<RowButton> button = _buttons ? _buttons(rows[i].first) : std::nullopt;
        fill(element, rows[i].first, rows[i].second, _details ? _details(rows[i].first) : std::nullopt);
        fillButton(element, button);
        // A row that offers its own act, such as a gift toward the alliance's cost, waits for that act rather than
        // for something the player lacks: its button stands where the cross would.
        element.setVisible("mark", !button);
    }
}

} // namespace veldrane
