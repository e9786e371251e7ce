#include "game/buildings/special/MonsterListView.h"

#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterScreens.h"

#include <set>

namespace veldrane {

ViewDeclaration MonsterListView::Elements() {
    return {{"monsters", MVC::TABLE({{"monster", {"name", MVC::TEXT}, {"state", MVC::TEXT}},
                                     {"favorite", MVC::VISIBLE, MVC::STATE("primary")}})}};
}

void MonsterListView::update() {
    child("monsters").clear();
    // The city's usable monsters come first, favourites ahead, each part in the display order; the favourites' tab
    // lists those alone. Then, on the monsters' tab, the kinds that are not usable: their eggs, or those whose
    // requirements the city no longer meets.
    const CityMonsterToggle::SortedKeys sorted = CityMonsterToggle::GetAllActiveKeysSortedLists();
    std::set<int> listed;
    for (const std::string& key : _onlyFavorites ? sorted.sorted_favorite_toggles : sorted.total_sorted_toggles) {
        const Ref<CityMonsterToggle> owned = CityMonsterToggle::Get(key);
        if (owned && owned->toggle() && listed.insert(owned->toggle_id()).second)
            addRow(*owned->toggle(), owned);
    }
    if (_onlyFavorites)
        return;
    for (const MonsterToggle* kind : MonsterToggle::GetAllOfType(CityMonsterToggle::kDefaultType)) {
        if (!listed.contains(kind->id()))
            addRow(*kind, CityMonsterToggle::OfKind(*kind));
    }
}

void MonsterListView::addRow(const MonsterToggle& kind, const Ref<CityMonsterToggle>& owned) {
    const auto report = [this, &kind](std::string_view event) {
        return [this, &kind, event] { model().dispatchEvent(event, {{"monster_toggle", &kind}}); };
    };
    const Ref<ViewModel> row = child("monsters").insert();
    ViewModel& monster = row->child("monster");
    monster.onClick(report(owned ? MonsterListEvents::MONSTER_CLICK : MonsterListEvents::EGG_CLICK));
    monster.child("name").setText(kind.getName());
    monster.child("state").setText(owned ? "building_level" : "bestiary_egg",
                                   {{"level", owned ? owned->current_level() : 0}});
    row->child("favorite")
        .setVisible(owned && CityMonsterToggle::CanFavorite())
        .set("primary"_k, owned && owned->isFavorite())
        .onClick(report(MonsterListEvents::FAVORITE_CLICK));
}

} // namespace veldrane
