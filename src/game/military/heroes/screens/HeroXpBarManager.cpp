/*
 * Draws a hero's experience bar from its level progress and tells the caller whether the next
 * level is waiting to be unlocked. The bar shows either the experience gained within the current
 * level or, when that is full or has no further goal, a full width with a text.
 */
#include "game/military/heroes/screens/HeroXpBarManager.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "platform/rml/Element.h"

#include <cmath>

namespace veldrane::HeroXpBarManager {

bool UpdateXpBar(const Subtree& bar, const Hero& hero) {
    const Hero::LevelProgress progress = hero.levelProgress();
    const Ref<Empire> empire = Empire::current();
    // On a hero of another player the feature hides the numbers; the width of the bar is still
    // drawn.
    if (GameFeatureProvince::isActive("HideOtherXpBarGameFeature") && empire &&
        hero.user_id() != static_cast<double>(empire->user_id()))
        bar.setClass("xp_val", "hide");

    if (progress.needed && progress.percent != 1) {
        // Experience is a running total, so the level's own start is subtracted from both numbers:
        // with a start of 1000, a total of 1250 and a goal of 2000 the text is 250/1000.
        const double start = GetHeroLevel(hero.level(), hero.customDefinition()).number("exp"_k);
        // The fraction is cut to whole percent, so 0.257 becomes 25%.
        bar.setProperty("level_progress", "width", std::to_string(static_cast<int>(progress.percent * 100)) + "%");
        bar.setText("xp_val", NumberFormatter::localize(progress.progress - start) + "/" +
                                  NumberFormatter::localize(*progress.needed - start));
    } else {
        bar.setProperty("level_progress", "width", "100%");
        bar.setText("xp_val", localize(progress.nextLevelLocked ? "unlock_hero_level" : "hero_maximum_level"));
    }

    const bool canUnlock = progress.percent == 1 && progress.nextLevelLocked;
    // Not every bar has these icons, so each is looked up before its class is set. At most one of
    // the two is shown.
    if (bar.find("unlock_level_icon"))
        bar.setClass("unlock_level_icon", "hide", !canUnlock);
    if (bar.find("level_up_icon"))
        bar.setClass("level_up_icon", "hide", canUnlock);
    return canUnlock;
}

bool UpdateXpBarOnElement(const Ref<rml::Element>& element, const Hero& hero) {
    return UpdateXpBar(Subtree(element), hero);
}

} // namespace veldrane::HeroXpBarManager
