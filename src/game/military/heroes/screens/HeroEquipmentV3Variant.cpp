/*
 * Carries out the equipment page's operations on its loadout drop-down, its multi-hero buttons and
 * the glow of a worn set. onload comes first, because it adds the elements that the glow needs and
 * reveals the change-hero button that hidePresetElements looks at. The drop-down's state is kept
 * in Runtime between calls: the first opening builds the list, showPresetElements rebuilds its
 * rows, and onunload discards it. The glow's classes are all switched in setGlow, whichever look
 * showHeroGlow picks.
 */
#include "game/military/heroes/screens/HeroEquipmentV3Variant.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/lists/LazyView.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/crafting/CraftSet.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/presets/HeroPresetController.h"

namespace veldrane::HeroEquipmentV3Variant {

namespace {

constexpr std::string_view kSetBonusFeature = "SetBonusHeroBgAnimationFeature";

constexpr SlotOverride kWeaponOverride{.cellImage = "equipment_cell2.png",
                                       .cellClass = "gun_equip_img",
                                       .logoKey = "item_logo_gun",
                                       .emptySlotBgImage = "empty_slot2.png",
                                       .marginOverride = "auto auto"};

/// One row of the loadout drop-down.
Markup presetSlotMarkup() {
    return markup("<div class='preset-row'><div id='preset_slot' class='preset-slot'>"
                  "<div id='preset_text' class='preset-text'><div id='name' class='name'></div>"
                  "<div id='status' class='small muted'></div></div>"
                  "<img id='lock' class='lock' src='icon_lock.svg'/>"
                  "<div id='preset_slot_id' class='hide'></div></div></div>");
}

/// Laid over the page body while a set glows.
Markup animationMarkup() {
    return markup("<div id='hero_animation' class='hero-animation hide'><div id='particle' class='particle hide'></div>"
                  "<div id='hero_effect' class='hero-effect'></div></div>");
}

/// The drop-down of one page, until it unloads.
struct DropDown {
    Ref<LazyView> list;
    bool open = false;
};

// The same state answers whatever document a caller passes, so it can serve only one page at a
// time and must be cleared between pages.
DropDown& dropDown() {
    return Runtime::get<DropDown>();
}

// Ignores a missing element, so lookups can be passed straight in.
void setClassOn(const Ref<rml::Element>& element, std::string_view name, bool on) {
    if (element)
        element->SetClass(name, on);
}

Ref<rml::Element> child(rml::Element& cell, std::string_view id) {
    return cell.GetElementById(id);
}

void formatPresetRow(rml::Element& cell, const Value& data) {
    if (!data.isPresent())
        return;
    const int slot = data["slot_id"_k].integer();
    const Ref<HeroPreset> preset = HeroPresetController::GetInstance().getPresetOnSlot(slot);
    // A slot with no loadout is locked, while a loadout that exists may still be empty. The two
    // never hold together. Each class and text below is written for both outcomes, so a row that
    // is formatted again loses its former look.
    const bool locked = !preset;
    const bool empty = preset && preset->isEmptyPreset();
    const Ref<Hero> hero = Hero::current();
    const bool equipped = hero && hero->number("preset_slot_id"_k) == slot;

    const Ref<rml::Element> name = child(cell, "name");
    setClassOn(name, "text_opacity", empty);
    if (const Ref<rml::Element> status = child(cell, "status"))
        status->SetInnerText(empty ? localize("preset_empty") : std::string());
    setClassOn(child(cell, "preset_text"), "opac", locked);
    setClassOn(child(cell, "lock"), "hide", !locked);
    setClassOn(child(cell, "preset_slot"), "hero_presets_toggle_on", equipped);
    if (const Ref<rml::Element> id = child(cell, "preset_slot_id"))
        id->SetInnerText(std::to_string(slot));
    // Calls the function that HeroEquipmentPage publishes under this name, so the two names must
    // agree. Slot 3 gives onTouchPresetSlot(3).
    cell.SetAttribute("onclick", "onTouchPresetSlot(" + std::to_string(slot) + ")");
    if (name) {
        // Locked slots and loadouts with an empty description both take the default name with
        // their slot number.
        const bool named = preset && !preset->desc().empty();
        name->SetInnerText(named ? preset->desc() : localize("preset_default_name", {{"id", slot}}));
    }
}

// The list must exist, as it is used unchecked. Clearing first keeps a rebuild from doubling the
// rows. Slots run from 1 up to and including the maximum, so a maximum of 3 gives rows 1, 2 and 3.
void buildRows() {
    LazyView& list = *dropDown().list;
    list.clear();
    for (int slot = 1; slot <= HeroPresetController::GetInstance().getMaxPresetSlot(); ++slot)
        list.append(ListItem::Of("preset", Value{{"slot_id", slot}}));
}

// Sets every class on or off for the given state, so one look can directly follow another:
// PartialSet after FullSet takes the yellow off, hides the particles and puts the blue on. Colours
// set as properties by a tint are not touched here; the reset in showHeroGlow removes those.
void setGlow(const Subtree& document, GlowState state) {
    const bool on = state != GlowState::Off;
    const bool yellow = state == GlowState::Tinted || state == GlowState::FullSet;
    const bool blue = state == GlowState::PartialSet;
    // The top bar is not part of the page's document, so it is reached through the scene. Off has
    // to pass here too, or the bar would stay in front.
    if (const Ref<UINavScene> nav = UINavScene::GetInstance())
        setClassOn(nav->getElementFromNavBar("top_nav_bar_body"), "bring_to_front", on);
    document.setClass("body_container", "animation_yellow_bg", yellow);
    document.setClass("body_container", "animation_blue_bg", blue);
    document.setClass("hero_animation", "hide", !on);
    document.setClass("particle", "hide", !yellow);
    document.setClass("hero_effect", "effect_tint_yellow", yellow);
    document.setClass("hero_effect", "effect_tint_blue", blue);
}

} // namespace

const SlotOverride* slot_override_data(int equipmentSlotId) {
    return equipmentSlotId == HeroEquipment::HERO_EQUIPMENT_WEAPON ? &kWeaponOverride : nullptr;
}

Ref<rml::Element> getHeroPortraitElement(const Subtree& document) {
    return document.find("portrait_img");
}

void onToggleDropDown(DocumentController& document) {
    DropDown& state = dropDown();
    if (state.open) {
        document.setClass("preset_drop_down", "hide", true);
        document.setImage("drop_arrow", "arrow_down.png");
        document.setClass("edit_preset_btn", "hide", true);
        document.setClass("preset_drop_bg", "drop_bg", false);
        state.open = false;
        return;
    }
    document.setClass("preset_drop_down", "hide", false);
    document.setImage("drop_arrow", "arrow_up.png");
    document.setClass("edit_preset_btn", "hide", false);
    document.setClass("preset_drop_bg", "drop_bg", true);
    // Closing only hides the list, so later openings reuse it. If the element is missing, the list
    // stays null and the next opening tries again.
    if (!state.list) {
        if (const Ref<rml::Element> element = document.find("preset_drop_down")) {
            state.list = make<LazyView>(element);
            state.list->setTemplates(
                {{"preset", {.rml = presetSlotMarkup(), .formator = [](rml::Element& cell, const Value& data, int) {
                                 formatPresetRow(cell, data);
                             }}}});
            // The rows refer to the "preset" template by name, so it is registered first.
            buildRows();
        }
    }
    state.open = true;
}

void showPresetElements(DocumentController& document) {
    document.setClass("hero_presets_btn", "hide", false);
    document.show("preset_drop_bg");
    // Before the first opening there are no rows to renew; that opening will build them from the
    // loadouts of that moment.
    if (dropDown().list)
        buildRows();
}

void hidePresetElements(const Subtree& document) {
    document.setClass("hero_presets_btn", "hide", true);
    // The panel stays while it still holds the change of hero.
    const Ref<rml::Element> changeHero = document.find("change_hero_btn");
    document.setVisible("preset_drop_bg", changeHero && !changeHero->IsClassSet("hide"));
}

void hideElementsForOtherHero(const Subtree& document) {
    document.hide("boost");
    document.hide("hero_skills_btn");
    document.hide("hero_stats_btn");
}

void onload(DocumentController& document) {
    // showHeroGlow gives up when one of these ids is missing, so the overlay has to be in the page
    // before the first refresh.
    if (GameFeatureProvince::isActive(Key(kSetBonusFeature))) {
        if (const Ref<rml::Element> body = document.find("body_container"))
            body->AppendChildFromRML(animationMarkup(), true);
    }
    // What follows serves the change of hero alone; the glow's overlay above does not depend on
    // it.
    if (!GameFeatureProvince::isActive("MultiHeroFeature"))
        return;
    document.onClick("change_hero_btn", [] { onClickChangeHero(); });
    document.setClass("change_hero_btn", "hide", false);
    document.show("preset_drop_bg");
    document.setClass("hero_stats_btn", "stats", false);
    document.setClass("hero_stats_btn", "stats_small", true);
    const auto smallSkills = [](const Subtree& within) {
        within.setClass("hero_skills_btn", "skill_btn", false);
        within.setClass("hero_skills_btn", "skill_btn_small", true);
    };
    smallSkills(document);
    // The skills button may also sit inside these holders, and a document need not have either.
    for (const std::string_view holder : {"new_btn", "old_btn"}) {
        if (document.find(holder))
            smallSkills(document.within(holder));
    }
}

void onunload() {
    // A list left behind would be taken for the next page's own, and that page's drop-down would
    // stay unfilled, since onToggleDropDown builds one only when there is none.
    dropDown() = {};
}

void onClickChangeHero() {
    BuildingDocuments::TryShow("building_u_hero_hall", {}, BuildingSlot::HERO_HALL);
}

void showHeroGlow(DocumentController& document, int setLevel, const std::vector<Ref<EmpireCraftItem>>& items,
                  const GlowHooks& hooks) {
    if (!GameFeatureProvince::isActive(Key(kSetBonusFeature)))
        return;
    // The top bar and the four page elements are all looked up before anything changes, so a glow
    // is shown whole or not at all.
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    if (!nav || !nav->getElementFromNavBar("top_nav_bar_body"))
        return;
    for (const std::string_view id : {"body_container", "hero_animation", "particle", "hero_effect"}) {
        if (!document.find(id))
            return;
    }
    // Takes off the classes and also the two colour properties that a tint may have set, which the
    // classes alone would not clear. It holds the document by reference, so a hook must not run it
    // after the page is gone.
    const GlowReset reset = [&document] {
        setGlow(document, GlowState::Off);
        if (const Ref<rml::Element> body = document.find("body_container"))
            body->RemoveProperty("background-color");
        if (const Ref<rml::Element> effect = document.find("hero_effect"))
            effect->RemoveProperty("tint");
    };
    // Runs before a look is chosen, so that the colours of an earlier tint do not linger under a
    // set's glow.
    if (hooks.hide)
        hooks.hide(reset);
    const std::vector<std::string> tint = hooks.tint ? hooks.tint(items) : std::vector<std::string>();
    // A tint takes precedence over the set's look whatever setLevel is, but only with a show hook
    // to apply it; otherwise the set decides. The first colour goes to the background and the
    // second to the effect, and a list of one leaves the effect's tint unset.
    if (!tint.empty() && hooks.show) {
        // The colours are copied into the function, so the hook may apply them after this call
        // returns. The document is held by reference and must still exist then.
        hooks.show(tint, [&document, tint] {
            setGlow(document, GlowState::Tinted);
            document.setProperty("body_container", "background-color", tint[0]);
            if (tint.size() > 1)
                document.setProperty("hero_effect", "tint", tint[1]);
        });
        return;
    }
    // The full count is tested first, because the test for a partial set is only a lower bound and
    // would claim a full set too.
    if (setLevel == CraftSet::kSetMaxCount)
        setGlow(document, GlowState::FullSet);
    else if (setLevel >= CraftSet::kSetMinCount)
        setGlow(document, GlowState::PartialSet);
    else
        setGlow(document, GlowState::Off);
}

} // namespace veldrane::HeroEquipmentV3Variant
