/*
 * Shows a hero's bonuses in up to three sections: what applies now, what its level gives and what
 * the next level gives. The first comes from the hero's own bonus list with values already
 * localized, while the other two pass the benefits of a level through benefitRows. All of them end
 * in the same row markup, and everything is written once, on load.
 */
#include "game/military/heroes/screens/HeroStatsPopup.h"

#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "game/app/utils/BonusText.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

Markup row(std::string_view name, std::string_view value) {
    return markup("<h6 class='left'>{}</h6><h6 class='right'><val class='yellow_text'>{}</val></h6>", name, value);
}

/// A level's benefits, each named as its bonus is; a value that is no named bonus, as the hero's own attack on
/// creatures, has no line.
Markup benefitRows(const CountMap& benefits) {
    Markup rows;
    for (const auto& [uid, value] : benefits) {
        // A uid without a named bonus has no name to show, so its entry is skipped.
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid))
            rows += row(localize(bonus->getName()), localizeBonusByUID(value, uid, true));
    }
    return rows;
}

} // namespace

void HeroStatsPopup::onLoad() {
    const Ref<Hero> hero = param("hero"_k).as<Hero>();
    if (!hero)
        return close();
    closeOnClick("close");
    closeOnClick("ok");
    setLocalizedText("title", "hero_stats_title");
    setText("hero_name", hero->displayName());

    Markup now;
    for (const Hero::BonusEntry& entry : hero->getBonusList())
        now += row(localize(entry.bonus->getName()), entry.localized_value);
    // With no active bonuses the section is hidden together with its heading.
    setVisible("now_section", !now.str().empty());
    setMarkup("now_rows", now);

    const int level = hero->getLevel();
    setLocalizedText("level_heading", "hero_stats_level", {{"level", level}, {"stars", hero->getStarLevel()}});
    setMarkup("level_rows", benefitRows(hero->getBenefits(level, true)));
    // The last level has no successor to describe. With a maximum of 10, a hero at 9 shows the
    // benefits of 10, and a hero at 10 shows no next section.
    const bool more = level < hero->getMaxHeroLevel();
    setVisible("next_section", more);
    if (more) {
        setLocalizedText("next_heading", "hero_stats_next_level", {{"level", level + 1}});
        setMarkup("next_rows", benefitRows(hero->getBenefits(level + 1, true)));
    }
}

} // namespace veldrane
