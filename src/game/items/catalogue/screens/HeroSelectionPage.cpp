/*
 * Lets the player pick a portrait and a gender and hands both to `hero_selected`. The two choices
 * live in _portrait and _gender; a tap changes one of them and calls showSelection, which redraws
 * the page from both. The portraits arrive through a callback, so the confirm button stays off
 * until showPortraits has run.
 */
#include "game/items/catalogue/screens/HeroSelectionPage.h"

#include "framework/engine/Localizator.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/HeroPortraitHelper.h"

#include <algorithm>

namespace veldrane {

void HeroSelectionPage::onLoad() {
    publish("getTopTitle", [] { return localize("hero_selection_title"); });
    if (const Ref<Hero> hero = Hero::current()) {
        _portrait = hero->getPortraitId();
        _gender = hero->getGender();
    } else {
        // Without a current hero _portrait stays 0, and showPortraits then falls back to the first
        // portrait in the list, unless one has the id 0.
        _gender = std::string(Hero::FEMALE);
    }
    for (const std::string_view gender : {Hero::MALE, Hero::FEMALE})
        onClick(std::string("gender_") + std::string(gender), [this, gender] {
            _gender = std::string(gender);
            showSelection();
        });
    onClick("choose_btn", [this] { choose(); });
    setEnabled("choose_btn", false);
    setLocalizedText("hero_selection_status", "hero_selection_choose");
    HeroPortraitHelper::ProcessUnlockedHeroPortraits(
        *this, [this](const std::vector<const HeroPortrait*>& portraits) { showPortraits(portraits); },
        guard([this] { setLocalizedText("hero_selection_status", "hero_selection_unavailable"); }));
}

bool HeroSelectionPage::offers(const HeroPortrait& portrait, std::string_view gender) {
    const Value disabled = portrait.field(gender == Hero::MALE ? "male_disabled"_k : "female_disabled"_k);
    // A numeric flag disables the portrait when it is exactly 1, so 0 and 2 both leave it on
    // offer. A flag of another kind goes by its truthiness.
    return !(disabled.isNumber() ? disabled.number() == 1 : disabled.truthy());
}

void HeroSelectionPage::showPortraits(const std::vector<const HeroPortrait*>& portraits) {
    _portraits = portraits;
    removeChildren("portraits");
    for (const HeroPortrait* portrait : _portraits) {
        const std::string id = "portrait_" + std::to_string(portrait->id());
        append("portraits", markup("<div id='{}' class='hero_portrait'><img id='{}_image'/></div>", id, id));
        onClick(id, [this, chosen = portrait->id()] {
            _portrait = chosen;
            showSelection();
        });
    }
    // The hero's own look is chosen at first, when it is still on offer.
    if (std::ranges::none_of(_portraits, [this](const HeroPortrait* portrait) { return portrait->id() == _portrait; }))
        _portrait = _portraits.empty() ? 0 : _portraits.front()->id();
    showSelection();
}

void HeroSelectionPage::showSelection() {
    // Stays null when the chosen portrait is not offered in the current gender. If portrait 7 is
    // disabled for female, switching to female hides it and turns the button off, but _portrait
    // remains 7, so switching back to male selects it again.
    const HeroPortrait* chosen = nullptr;
    for (const HeroPortrait* portrait : _portraits) {
        const std::string id = "portrait_" + std::to_string(portrait->id());
        const bool shown = offers(*portrait, _gender);
        setVisible(id, shown);
        setClass(id, "selected", shown && portrait->id() == _portrait);
        setImage(id + "_image", Hero::GetHeroFullBody(portrait, _gender).value_or(""));
        if (shown && portrait->id() == _portrait)
            chosen = portrait;
    }
    for (const std::string_view gender : {Hero::MALE, Hero::FEMALE})
        setClass(std::string("gender_") + std::string(gender), "selected", gender == _gender);
    setEnabled("choose_btn", chosen != nullptr);
}

void HeroSelectionPage::choose() {
    const auto chosen =
        std::ranges::find_if(_portraits, [this](const HeroPortrait* portrait) { return portrait->id() == _portrait; });
    const Value selected = param("hero_selected");
    // Tests the choice again instead of relying on the button's state, and does nothing without a
    // function to receive it.
    if (chosen == _portraits.end() || !offers(**chosen, _gender) || !selected.isFunction())
        return;
    // Prevents a second confirmation; the page itself is not closed here.
    setEnabled("choose_btn", false);
    selected(_portrait, _gender);
}

} // namespace veldrane
