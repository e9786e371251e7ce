/*
 * Settles which hero an item is used on, from the item's own limits and the hero given in the
 * use's context. An item limited to one kind decides by itself; otherwise the context's hero is
 * checked, and without one the player is asked to choose.
 */
#include "game/items/catalogue/use/ChooseHeroFavorItemUtil.h"

#include "framework/core/containers/Collections.h"
#include "framework/ui/views/PageView.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"

namespace veldrane::ChooseHeroFavorItemUtil {

namespace {

// Returns an empty hero, so that a caller can report the error and leave in one statement.
Ref<Hero> refuse(const UseData& data, std::string_view title, std::string_view content) {
    PageView::LoadModal("ok_popup", {{"title", title}, {"content", content}});
    data._onError();
    return {};
}

} // namespace

std::vector<std::string> HeroKindsOf(const FavorItem& item) {
    const StaticData* specifier = StaticData::FindClass("HeroSpecifier")->GetByUID(item.refUid());
    // No specifier gives an empty list, which ValidateItemAndData takes as no limit.
    return specifier ? specifier->texts("hero_def_ids"_k) : std::vector<std::string>();
}

Ref<Hero> GetHeroFromDataContext(const UseData& data) {
    const int heroId = data.context["hero_id"_k].integer();
    // A positive `hero_id` wins over a hero object in the same context.
    return heroId > 0 ? Hero::Get(heroId) : data.context["hero"_k].as<Hero>();
}

Ref<Hero> ValidateItemAndData(const FavorItem& item, double useCount, const UseData& data,
                              std::function<void()> retry) {
    const std::vector<std::string> kinds = HeroKindsOf(item);
    // With a single kind the context's hero is ignored and the selection is never opened.
    if (kinds.size() == 1) {
        const CustomHeroDefinition* kind = CustomHeroDefinition::Get(kinds.front());
        const Ref<Hero> hero = kind ? Hero::GetByCustomDefinitionId(kind->id()) : nullptr;
        return hero ? hero : refuse(data, "hero_specify_error_title", "userinventory_hero_not_exist");
    }
    if (const Ref<Hero> hero = GetHeroFromDataContext(data)) {
        const CustomHeroDefinition* kind = CustomHeroDefinition::Get(hero->id());
        const bool fits = kinds.empty() || (kind && collections::contains(kinds, kind->uid()));
        return fits ? hero : refuse(data, "hero_specify_error_title", "hero_specify_error_not_included_desc");
    }
    // The selection can only continue through `retry`, so without one the use is refused.
    if (!retry)
        return refuse(data, "hero_selection_required_title", "hero_selection_required_desc");
    PageView::LoadPopup("hero_select_popup")
        ->call("initWithItem", &item, useCount, data.context, Value::function(std::move(retry)),
               Value::function([onError = data._onError] { onError(); }));
    // Not a refusal: the popup now holds both `retry` and the error callback.
    return {};
}

} // namespace veldrane::ChooseHeroFavorItemUtil
