#include "game/buildings/special/MonsterListView.h"

#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterScreens.h"

namespace veldrane {

ViewDeclaration MonsterListView::Elements() {
    return {{"monsters", MVC::TABLE({{"monster", {"name", MVC::TEXT}, {"state", MVC::TEXT}},
                                     {"favorite", MVC::VISIBLE, MVC::STATE("primary")}})}};
}

void MonsterListView::update() {
    child("monsters").clear();
    for (const MonsterToggle* kind : MonsterToggle::GetAll()) {
        const Ref<CityMonsterToggle> owned = CityMonsterToggle::Get(City::current()->id(), kind->id());
        const bool isFavorite = owned && owned->isFavorite();
        if (_onlyFavorites && !isFavorite)
            continue;

        const auto report = [this, kind](std::string_view event) {
            return [this, kind, event] { model().dispatchEvent(event, {{"monster_toggle", kind}}); };
        };
        const Ref<ViewModel> row = child("monsters").insert();
        ViewModel& monster = row->child("monster");
        monster.onClick(report(owned ? MonsterListEvents::MONSTER_CLICK : MonsterListEvents::EGG_CLICK));
        monster.child("name").setText(kind->getName());
        monster.child("state").setText(owned ? "building_level" : "bestiary_egg",
                                       {{"level", owned ? owned->current_level() : 0}});
        row->child("favorite")
            .setVisible(owned && CityMonsterToggle::CanFavorite())
            .set("primary"_k, isFavorite)
            .onClick(report(MonsterListEvents::FAVORITE_CLICK));
    }
}

} // namespace veldrane
