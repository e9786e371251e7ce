/*
 * Drives two profile screens, one for a captured hero and one for a dead hero. Each onLoad keeps
 * the hero, registers for Hero changes and calls refresh, which redraws everything from the hero's
 * present state. Each refresh first tests that the hero still is in the state its screen is about,
 * so a release or resurrection closes the screen at the next change.
 */
#include "base/Markup.h"
#include "framework/engine/Localizator.h"
#include "game/items/catalogue/OutcomeCallback.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/captivity/HeroCapturedProfileVariant.h"
#include "game/military/heroes/captivity/HeroDeadProfileVariant.h"
#include "game/military/heroes/screens/HeroCapturedProfile.h"
#include "game/military/heroes/screens/HeroDeadProfile.h"

namespace veldrane {

namespace {

std::string portraitOf(const Hero& hero) {
    // Takes the portrait for the hero's portrait id and gender; if there is none, the image source
    // becomes an empty string.
    return Hero::GetHeroPortrait(HeroPortrait::Get(hero.getPortraitId()), hero.text("gender"_k)).value_or("");
}

} // namespace

void HeroCapturedProfile::onLoad() {
    _hero = param("hero"_k).as<Hero>();
    closeOnClick("close");
    // The listener covers the Hero class and not just this hero, so refresh may run when nothing
    // shown here has changed.
    listenTo<Hero>([this] { refresh(); });
    refresh();
}

void HeroCapturedProfile::refresh() {
    // The null test has to come first, since the other two read the hero. All three run again on
    // each change, because the hero can be deleted or freed while the screen is open.
    if (!_hero || _hero->isDeleted() || !_hero->isCaptured())
        return close();
    setImage("hero_portrait", portraitOf(*_hero));
    setText("hero_name", _hero->displayName());
    setLocalizedText("hero_level", "hero_level_value", {{"level", _hero->level()}});
    setLocalizedText("hero_status", _hero->getHeroStatusText());
    const std::string captor = _hero->text("captor_name"_k);
    // An empty captor name hides the whole row, so no label is left without a value.
    setVisible("captor_row", !captor.empty());
    setText("captor_name", captor);
    const Value bounty = _hero->field("bounty"_k);
    setVisible("bounty_row", bounty.isPresent());
    setText("bounty_amount", HeroCapturedProfileVariant::getBountyFormattedText(bounty));
}

ViewDeclaration HeroDeadProfile::Elements() {
    return {{"hero_portrait", MVC::IMAGE},
            {"hero_name", MVC::TEXT},
            {"hero_level", MVC::TEXT},
            {"hero_status", MVC::TEXT},
            {"resurrect_btn", MVC::TEXT}};
}

void HeroDeadProfile::onLoad(const Value& params) {
    _hero = params["hero"_k].as<Hero>();
    // The resurrect popup gets refresh as its callback, which closes this screen if the hero is no
    // longer dead by then.
    child("resurrect_btn").onClick([this] { HeroDeadProfileVariant::ShowResurrectPopup([this] { refresh(); }); });
    listen(Hero::_addClassListener([this] { refresh(); }));
    refresh();
}

void HeroDeadProfile::refresh() {
    if (!_hero || _hero->isDeleted() || !_hero->isDead())
        return close();
    child("hero_portrait").setSrc(portraitOf(*_hero));
    child("hero_name").setMarkup(Markup::escape(_hero->displayName()));
    child("hero_level").setText("hero_level_value", {{"level", _hero->level()}});
    const std::string status = _hero->getHeroStatusText();
    child("hero_status").setText(status);
    // The status is a text key, not translated text, so this comparison holds in every language. A
    // hero with this key gets no resurrect button, even where the variant allows resurrection.
    const bool canResurrect = HeroDeadProfileVariant::CanResurrect && status != "march_hero_eternal_dead_text";
    child("resurrect_btn").setVisible(canResurrect);
    child("resurrect_btn").setText("hero_resurrect_button");
}

} // namespace veldrane
