/*
 * Lists heroes for selection and keeps the chosen ids. onBind copies the preselected ids into
 * _chosen, wires the confirm button and draws the rows; a click on a row goes through toggle,
 * which changes _chosen and has fillRows draw the list again. The rows hold no state of their own:
 * their marking is derived from _chosen. Confirming sends the ids to the model as a "confirm"
 * event.
 */
#include "game/military/heroes/screens/HeroSelectionView.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "game/military/heroes/HeroSelector.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane {

namespace {

std::string rowId(int heroId) {
    return "hero_row_" + std::to_string(heroId);
}

} // namespace

ViewDeclaration HeroSelectionView::Elements() {
    return {{"info_text", MVC::TEXT}, {"hero_rows"}, {"confirm_btn", MVC::TEXT}};
}

void HeroSelectionView::onBind() {
    const Value params = this->params();
    // Binding again starts from the parameters, not from what was chosen before.
    _chosen.clear();
    for (const Value& id : params["selected_hero_ids"_k].items())
        _chosen.push_back(id.integer());
    child("info_text").setText(params["info_text"_k].isPresent() ? params["info_text"_k] : Value(""));
    child("confirm_btn").setText("hero_selection_confirm");
    // _chosen is read at the click, so the event carries the selection as it stands then.
    child("confirm_btn").onClick([this] { model().dispatchEvent("confirm", {{"hero_ids", Value::listOf(_chosen)}}); });
    fillRows();
}

void HeroSelectionView::fillRows() {
    const Subtree page(model().getImpl());
    // The old rows must go first, since this method also runs after each toggle and would
    // otherwise append a second set.
    page.removeChildren("hero_rows");
    std::vector<HeroSelector::HeroRow> rows;
    // A given table limits and orders the list, and ids without hero data are left out. An empty
    // table therefore gives no rows; only a missing one brings in all heroes.
    if (const Value given = params()["heroes"_k]; given.isTable()) {
        for (const Value& row : given.items()) {
            if (std::optional<HeroSelector::HeroRow> found = HeroSelector::GetHeroData(row["id"_k].integer()))
                rows.push_back(std::move(*found));
        }
    } else {
        rows = HeroSelector::GetAllHeroData();
    }
    for (const HeroSelector::HeroRow& row : rows) {
        const Subtree cell =
            page.append("hero_rows", markup("<div class='row hero_select_row' id='{}'>"
                                            "<img id='row_image' class='icon'/>"
                                            "<div id='row_name' class='grow'/>"
                                            "<img id='row_lock' class='icon tiny' src='icon_lock.svg'/>"
                                            "</div>",
                                            rowId(row.id)));
        cell.setImage("row_image", row.image.value_or(""));
        cell.setText("row_name", localize(row.name));
        cell.setVisible("row_lock", row.is_locked);
        cell.setClass("", "selected", std::ranges::find(_chosen, row.id) != _chosen.end());
        // A locked hero gets no click handler, so one that was preselected stays chosen. The id is
        // copied because the row data ends with this method.
        if (!row.is_locked)
            cell.onClick("", [this, id = row.id] { toggle(id); });
    }
}

void HeroSelectionView::toggle(int heroId) {
    // The order of _chosen is the order of choice: with 3 and 7 chosen, a click on 3 leaves 7, and
    // another click gives 7, 3.
    if (const auto found = std::ranges::find(_chosen, heroId); found != _chosen.end())
        _chosen.erase(found);
    else
        _chosen.push_back(heroId);
    fillRows();
}

} // namespace veldrane
