/*
 * Turns a row's `goto_location` into the action behind the unlock popup's button, and looks up the
 * row that the current hero's kind names. `getHandler` only builds the action: the city and the
 * hero are read when the button is pressed, so a handler kept while a popup is open works with the
 * state at that moment.
 */
#include "game/military/heroes/presets/HeroPresetUI.h"

#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/Hero.h"
#include "game/store/FavorView.h"
#include "game/store/PromotionController.h"

namespace veldrane {

std::function<void()> HeroPresetUI::getHandler() const {
    const std::string location = goto_location();
    if (location == RESEARCH) {
        return [category = research_category()] {
            // The row's own category wins; an empty one falls back to the sheet's
            // `PRESET_RESEARCH_REQUIRED` entry.
            const std::string uid =
                category.empty() ? SheetConstants::Get("HERO"_k, "PRESET_RESEARCH_REQUIRED"_k, "") : category;
            if (const Ref<City> city = City::current())
                city->openAcademy(uid);
        };
    }
    if (location == VIP)
        return [] { ItemShop::OpenGoldStore(); };
    if (location == BONUS) {
        return [] {
            // Without a kind for the current hero the press does nothing, and `Hero::current()`
            // below is not reached.
            if (!Hero::GetCustomDefinition())
                return;
            PromotionController::showContextualSale(FavorView::GetPageHeroGearPresetSlot(Hero::current()->id()),
                                                    BIClientController::kReferrerPageHeroEquipment);
        };
    }
    return {};
}

std::optional<const HeroPresetUI*> HeroPresetUI::GetCurrentPresetUIData() {
    const CustomHeroDefinition* definition = Hero::GetCustomDefinition();
    if (!definition)
        return std::nullopt;
    return GetByUID(definition->text("preset_ui"_k));
}

bool PresetUtil::IsAllPresetsPageEnabled() {
    const Ref<City> city = City::current();
    return city && city->getCityBonus("unlock_all_presets_page") > 0 &&
           GameFeatureCohort::isActive("AllPresetsPageFeature");
}

} // namespace veldrane
