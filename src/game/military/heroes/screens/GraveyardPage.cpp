/*
 * Ties the page's two tabs and its more button to one DeadHeroesHelper. The chosen tab's action
 * stays in _action, so that the more button continues the same list. The helper's changes come
 * back through showMoreButton.
 */
#include "game/military/heroes/screens/GraveyardPage.h"

#include "game/military/heroes/screens/DeadHeroesHelper.h"

namespace veldrane {

namespace {

constexpr std::string_view kKillsTab = "kills_tab";
constexpr std::string_view kDeathsTab = "deaths_tab";

} // namespace

void GraveyardPage::setUp() {
    GeneralBuildingPage::setUp();
    _helper = make<DeadHeroesHelper>(*this);
    onClick(kKillsTab, [this] { select(DeadHeroesHelper::kKills); });
    onClick(kDeathsTab, [this] { select(DeadHeroesHelper::kDeaths); });
    onClick("more_heroes", [this] { _helper->addMoreHeroes(_action); });
    // Set before the first select, so that the page requested there already updates the button.
    _helper->setOnChanged([this] { showMoreButton(); });
    select(param("show_deaths"_k).truthy() ? DeadHeroesHelper::kDeaths : DeadHeroesHelper::kKills);
}

void GraveyardPage::select(std::string_view action) {
    _action = action;
    setClass(kKillsTab, "selected", action == DeadHeroesHelper::kKills);
    setClass(kDeathsTab, "selected", action == DeadHeroesHelper::kDeaths);
    hide("graveyard_desc");
    hide("executed_hero_list");
    _helper->getHeroes(action);
    showMoreButton();
}

void GraveyardPage::showMoreButton() {
    const int shown = _helper->paging_offset();
    // A count that is no whole multiple of kPageSize means a short last page, so the list has
    // ended: 60 offers more, 45 does not, and 0 has nothing to continue.
    const bool more = shown > 0 && shown % DeadHeroesHelper::kPageSize == 0;
    setVisible("more_heroes", more);
    setEnabled("more_heroes", more && !_helper->isLoading());
}

} // namespace veldrane
