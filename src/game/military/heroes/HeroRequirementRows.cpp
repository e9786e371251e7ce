/*
 * Registers how a hero level requirement is displayed: its text, its icon, and a click that opens
 * the store's experience items for that hero.
 */
#include "game/military/heroes/HeroRequirementRows.h"

#include "framework/engine/Localizator.h"
#include "game/app/GameUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/requirements/RequirementListUtil.h"
#include "game/skills/hero/HeroSkillHeader.h"

namespace veldrane::HeroRequirementRows {

namespace {

using namespace RequirementListUtil;

std::optional<RequirementDisplay> heroLevel(const RequirementRow& row, const std::function<void()>& viewClose) {
    // Only the id is captured and the hero is looked up on the click, so the store gets the record
    // as it is then. A row without a hero passes 0.
    const auto openStore = [viewClose, heroId = row.hero_id.value_or(0)] {
        // The view behind closes before the store opens, unless popups are pushed on top of it.
        if (viewClose && !HeroSkillHeaderVariant::PUSH_POPUP)
            viewClose();
        loadStorePopup({{"title", "hero_boosts_title"},
                        {"favor_type", FavorItem::kTypeXp},
                        {"show_buffs", true},
                        {"full_height", true},
                        {"hero", Hero::Get(heroId)}});
    };
    return {{.name = localize("craft_hero_level_required", {{"level", row.need}}),
             .image = "battlexp_icon.png",
             .on_click = immediate(openStore)}};
}

} // namespace

void Register() {
    RegisterProcessor(RequirementKind::kHeroLevel, heroLevel);
}

} // namespace veldrane::HeroRequirementRows
