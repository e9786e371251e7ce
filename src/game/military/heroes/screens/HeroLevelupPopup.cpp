/*
 * Fills the popup that reports a hero's gains and releases its portrait scene when the document
 * unloads. onLoad reads the two parameters, writes the texts and joins the gain rows into one
 * markup block. The constants of HeroLevelupPopUpVariant decide whether the scene and the monster
 * points row appear. The release function that onLoad stores is the only state carried over to
 * onUnload.
 */
#include "game/military/heroes/screens/HeroLevelupPopup.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/screens/HeroImage.h"

namespace veldrane {

Markup HeroLevelupPopUpVariant::getSkillPtsDiffRML(std::string_view name, double points) {
    return markup("<h6 class='left'>{}</h6><h6 class='right'><val class='yellow_text'>+{}</val></h6>", name,
                  NumberFormatter::localize(points));
}

void HeroLevelupPopup::onLoad() {
    const Ref<Hero> hero = param("hero"_k).as<Hero>();
    const Value diff = param("diff"_k);
    // Both values are needed: the hero for its name and portrait, the table for the new level and
    // the gains.
    if (!hero || !diff.isTable())
        return close();
    closeOnClick("close");
    closeOnClick("ok");
    setLocalizedText("title", "hero_levelup_title");
    setText("hero_name", hero->displayName());
    setLocalizedText("new_level", "hero_levelup_new_level", {{"level", diff["level"_k]}});
    if (HeroLevelupPopUpVariant::shouldShowHeroScene) {
        // The scene needs an element to render in; without one the popup still shows its texts and
        // _releaseImage stays empty.
        if (const Ref<rml::Element> portrait = find("portrait_img"))
            _releaseImage = HeroDisplayUtil::LoadHeroImage(portrait, *hero, "HeroLevelup");
    }

    Markup rows;
    rows += HeroLevelupPopUpVariant::getSkillPtsDiffRML(localize("hero_levelup_skill_points"),
                                                        diff["skill_points"_k].number());
    if (!HeroLevelupPopUpVariant::hideSkillPointsMonster)
        rows += HeroLevelupPopUpVariant::getSkillPtsDiffRML(localize("hero_levelup_monster_points"),
                                                            diff["skill_points_monster"_k].number());
    rows += HeroLevelupPopUpVariant::getSkillPtsDiffRML(localize("hero_levelup_power"), diff["power"_k].number());
    setMarkup("gains", rows);
}

void HeroLevelupPopup::onUnload() {
    // The member is emptied before the function runs, so the scene is released at most once.
    if (_releaseImage)
        std::exchange(_releaseImage, {})();
    if (GameAppDelegate* delegate = GameAppDelegate::Existing())
        delegate->showAllOverlays();
}

} // namespace veldrane
