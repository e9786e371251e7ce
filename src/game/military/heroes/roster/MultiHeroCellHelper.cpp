/*
 * Works out what a hero cell shows and draws it on the garrison screen. bindData() serves the
 * player's own heroes and those of others, turning a definition and a possible hero into
 * HeroCellData. PopulateHeroCell() combines that data with the slot, the feature switches and the
 * current city's garrison to pick the button's look and action. Its taps open a popup or page, or
 * send a hero request through the view model.
 */
#include "game/military/heroes/roster/MultiHeroCellHelper.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/roster/CityGarrisonSlot.h"
#include "game/military/heroes/roster/GarrisonSlot.h"

namespace veldrane {

namespace {

// A missing number becomes an empty Value and not 0, so that a binding can tell an unset colour
// part from one that is zero.
Value optionalNumber(std::optional<double> number) {
    return number ? Value(*number) : Value();
}

// The hero's own portrait comes first. When the hero is absent, has no portrait field, or names a
// portrait without a row, the definition's portrait is used. The result can still be null, which
// bindData() allows for.
const HeroPortrait* portraitFor(const CustomHeroDefinition& definition, const Ref<Hero>& hero) {
    if (hero && hero->has("portrait_id"_k)) {
        if (const HeroPortrait* row = HeroPortrait::Get(hero->integer("portrait_id"_k)))
            return row;
    }
    return HeroPortrait::GetByUID(definition.portrait_uid());
}

// First fills in what holds without a hero, then lets the branches below overwrite it for an
// active hero, an idle one or another player's. `isOwned` tells which entry point called; it does
// not mean that the player has the hero, which `hero` being set tells.
HeroCellData bindData(const CustomHeroDefinition& definition, const Ref<Hero>& hero, const Value& treeDetail,
                      bool isOwned) {
    const HeroPortrait* portrait = portraitFor(definition, hero);
    const std::string gender = hero && hero->has("gender"_k) ? hero->text("gender"_k) : definition.gender();
    const Fields colour = definition.row("display_color"_k);

    HeroCellData data;
    // As the cell shows it: a hero by its name, else its portrait's or its kind's description, in the player's
    // language; empty when none names it.
    const std::string named =
        portrait && !portrait->getName().empty() ? portrait->getName() : definition.text("description"_k);
    data.name = hero && !hero->name().empty() ? hero->displayName() : named.empty() ? std::string() : localize(named);
    data.hero_id = hero ? std::optional(hero->id()) : std::nullopt;
    data.def_id = definition.id();
    // Without a hero the cell shows the definition at level 1.
    data.level_num = hero ? hero->level() : 1;
    data.level_str = localize("herolevelpopup_level_txt", {{"hero_level", data.level_num}});
    data.is_active = hero && hero->isActive();
    data.is_locked = !hero;
    data.image = MultiHeroCellHelperVariant::getHeroImage(portrait, gender);
    data.image_class = MultiHeroCellHelperVariant::getHeroImageClass();
    data.active_class = "red_text";
    data.active_str = isOwned ? "heroselection_locked" : "";
    // The look without a hero: an unlock button on the player's own roster, and a hidden button
    // with no text elsewhere.
    data.button_classes = {.orange_btn = isOwned, .hide = !isOwned};
    data.button_str = isOwned ? "heroselection_unlock" : "";
    data.tree_detail = treeDetail;
    data.detail_str = definition.text("description"_k);
    data.h = colour.optionalNumber("h"_k);
    data.s = colour.optionalNumber("s"_k);
    data.b = colour.optionalNumber("b"_k);
    data.hero = hero;

    // These two describe the leading hero and not the cell's. `present` implies `available`, since
    // it also needs the leader to be in the city.
    const Ref<Hero> leader = MultiHeroCellHelperVariant::getCurrentHero(hero);
    const bool available = leader && leader->isAvailable();
    const bool present = available && leader->inCity();

    if (isOwned && hero && data.is_active) {
        // Assigning the whole struct also clears the orange button set above.
        data.button_classes = {.disabled_btn = true};
        data.image = MultiHeroCellHelperVariant::getActiveHeroImage(hero);
        if (!available)
            data.image_class = "small_hero_img";
        // The text follows presence and the colour follows availability. A leader who is available
        // but outside the city therefore reads as not present, in green.
        data.active_str = present ? "heroselection_active" : "scoutreport_hero_not_present";
        data.active_class = available ? "green_text" : "red_text";
        data.button_str = "heroselection_active";
    } else if (isOwned && hero) {
        // Another hero can be activated only while the present leader is available and in the
        // city; otherwise the button is disabled.
        data.button_classes = {.disabled_btn = !present, .navigation = present};
        data.active_str = "heroselection_available";
        data.button_str = "heroselection_activate";
        // The garrison is looked up in the current city only. Without a city the hero counts as
        // not garrisoned.
        const Ref<City> city = City::current();
        if (const Ref<CityGarrisonSlot> garrison =
                city ? CityGarrisonSlot::GetByHero(city->id(), hero->id()) : nullptr) {
            data.is_garrisoned = true;
            data.garrisoned_slot_id = garrison->slot_id();
            data.active_class = "yellow_text";
            data.active_str = localize("heroselection_garrisoned", {{"garrisoned_slot_id", garrison->slot_id()}});
        }
    } else if (!isOwned && hero) {
        data.button_classes = {.orange_btn = true};
        data.button_str = "heroselection_unlock";
        data.active_str = "heroselection_locked";
        data.image_class += " locked_img";
    } else {
        // Reached only without a hero. The class is appended, giving `hero_img locked_img`, so the
        // cell keeps its normal image class.
        data.image_class += " locked_img";
    }
    return data;
}

/// Through the screen's view model, while it lives.
void sendFromView(const Weak<ViewModel>& view, std::string action, Value params) {
    if (const Ref<ViewModel> model = view.lock())
        model->waitRequest(
            {.controller = "hero", .action = std::move(action), .params = std::move(params), ._noqueue = true});
}

} // namespace

// The keys are the names under which bindings and the garrison detail page receive the data, so
// renaming one affects its readers. Optional members that are unset, and a missing hero, become
// empty Values.
Value HeroCellData::toValue() const {
    return {{"name", name},
            {"hero_id", hero_id ? Value(*hero_id) : Value()},
            {"def_id", def_id},
            {"is_garrisoned", is_garrisoned},
            {"garrisoned_slot_id", garrisoned_slot_id ? Value(*garrisoned_slot_id) : Value()},
            {"level_str", level_str},
            {"level_num", level_num},
            {"active_str", active_str},
            {"active_class", active_class},
            {"is_active", is_active},
            {"is_locked", is_locked},
            {"image", image},
            {"image_class", image_class},
            {"button_classes",
             {{"orange_btn", button_classes.orange_btn},
              {"hide", button_classes.hide},
              {"disabled_btn", button_classes.disabled_btn},
              {"navigation", button_classes.navigation}}},
            {"button_str", button_str},
            {"tree_detail", tree_detail},
            {"detail_str", detail_str},
            {"h", optionalNumber(h)},
            {"s", optionalNumber(s)},
            {"b", optionalNumber(b)},
            {"hero", hero ? Value(hero) : Value()}};
}

HeroCellData MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(const CustomHeroDefinition& definition,
                                                                    const Value& treeDetail) {
    // The lookup may find no hero, which gives a locked cell for a kind that the player has yet to
    // unlock.
    return bindData(definition, Hero::GetByCustomDefinitionId(definition.id()), treeDetail, true);
}

HeroCellData MultiHeroCellHelper::GetBindDataForUnownedHeroDefinition(const Ref<Hero>& heroData,
                                                                      const Value& treeDetail) {
    const CustomHeroDefinition* definition = heroData ? CustomHeroDefinition::Get(heroData->id()) : nullptr;
    // Without a hero or a definition the default cell comes back: locked, with a def_id of 0 and
    // no texts.
    if (!definition)
        return {};
    return bindData(*definition, heroData, treeDetail, false);
}

std::string MultiHeroCellHelperVariant::getHeroImage(const HeroPortrait* portrait, std::string_view gender) {
    return Hero::GetHeroFullBody(portrait, gender).value_or("");
}

Ref<Hero> MultiHeroCellHelperVariant::getCurrentHero(const Ref<Hero>&) {
    return Hero::current();
}

// Ignores the hero given. In bindData() this picture replaces the portrait chosen earlier, but
// only for the active hero.
std::string MultiHeroCellHelperVariant::getActiveHeroImage(const Ref<Hero>&) {
    return Hero::GetIcon(nullptr, true).value_or("");
}

// The cell's state is tested in a fixed order: locked, active, garrisoned, then free to station.
// Names, level and status come from `heroData` as it was bound, while the energy and the slot's
// garrison record are read anew here.
void GarrisonHelper::PopulateHeroCell(const Subtree& cell, const HeroCellData& heroData, const GarrisonSlot& slotData,
                                      ViewModel& view, std::function<void()> onHeroCellButton) {
    cell.setClass("hero_status", heroData.active_class);
    cell.setImage("hero_img", heroData.image);
    cell.setLocalizedText("hero_status", heroData.active_str);
    cell.setText("hero_level", heroData.level_str);
    cell.setText("hero_title", heroData.name);

    // Held weakly, so that a handler left on the cell neither keeps the view model alive nor uses
    // it once it is gone.
    const Weak<ViewModel> screen(&view);
    // Gives the button the caller's function when there is one, else the action passed in. The
    // handler stores its own copy, so it outlives this call although the helper itself captures by
    // reference.
    const auto tapOr = [&](std::function<void()> fallback) {
        cell.onClick("herocell_btn",
                     [action = onHeroCellButton ? onHeroCellButton : std::move(fallback)] { action(); });
    };
    if (heroData.is_locked) {
        cell.setClass("hero_img", "locked_img");
        cell.setClass("herocell_btn", "orange_btn");
        cell.setLocalizedText("herocell_btn_main_txt", "heroselection_unlock");
        cell.setClass("banner", "locked_bg");
        // Copies the id, as `heroData` is a reference that need not last until the tap.
        tapOr([defId = heroData.def_id] {
            Popup::LoadModal("multihero_requirements_popup.rml", {{"hero_def_id", defId}});
        });
    } else {
        const Ref<Hero> hero = heroData.hero;
        if (GameFeatureProvince::isActive("HeroGarrisonEnergyRegenerationFeature")) {
            if (hero && hero->isGarrisonEnergyRegenUnlocked()) {
                cell.setVisible("hero_energy_bar", true);
                // The bar's width is the share of energy left: 30 of 120 gives 25.000000%. A cap
                // of zero gives an empty bar instead of a division by zero.
                const double cap = hero->getEnergyCap();
                cell.setProperty("hero_energy_bar", "width",
                                 Value(std::to_string(cap > 0 ? 100 * hero->getCurrentEnergy() / cap : 0) + "%"));
            } else {
                cell.setVisible("hero_energy_bar", false);
                // The offer to unlock regeneration is left off the active hero's cell.
                cell.setVisible("btn_unlock_energy_regen", !heroData.is_active);
                cell.onClick("btn_unlock_energy_regen", [] { ItemShop::OpenGoldStore(); });
            }
        }
        const Ref<City> city = City::current();
        if (heroData.is_active) {
            cell.setClass("herocell_btn", "disabled_btn");
            cell.setLocalizedText("herocell_btn_main_txt", "heroselection_main_btn_active");
            // Looks up who holds this slot, which is not the active hero that the cell shows. A
            // hero_id of 0 or less counts as nobody stationed.
            const Ref<CityGarrisonSlot> record =
                city ? CityGarrisonSlot::GetBySlot(city->id(), slotData.id()) : nullptr;
            const Ref<Hero> stationed =
                record && record->hero_id() > 0 ? Hero::GetByCustomDefinitionId(record->hero_id()) : nullptr;
            // A swap is offered only if the stationed hero could take over at once, being
            // available and in the city. `stationed` being set also proves that `record` is, which
            // the handler's capture relies on.
            if (GameFeatureProvince::isActive("SwapHeroActiveGarrisonFeature") && stationed &&
                stationed->isAvailable() && stationed->inCity()) {
                // Takes back the disabled look set above before adding the orange one, as the
                // classes add up.
                cell.setClass("herocell_btn", "disabled_btn", false);
                cell.setClass("herocell_btn", "orange_btn");
                cell.setLocalizedText("herocell_btn_main_txt", "heroswapactive_main_btn_active");
                // Set directly and not through tapOr(), so the caller's function does not replace
                // the swap.
                cell.onClick("herocell_btn", [screen, garrisoned = record->hero_id(), slot = slotData.id()] {
                    sendFromView(screen, "swap_hero_slot", {{"garrisoned_hero_id", garrisoned}, {"slot_id", slot}});
                });
            }
        } else if (heroData.is_garrisoned) {
            cell.setClass("herocell_btn", "orange_btn");
            cell.setLocalizedText("herocell_btn_main_txt", "heroselection_main_btn_ungar");
            // Only the slot that holds the hero can release it. A hero in slot 2 seen from slot 1
            // gets a disabled button and no action, and so does one whose slot number is unset.
            if (heroData.garrisoned_slot_id == slotData.id()) {
                tapOr([screen, defId = heroData.def_id, slot = slotData.id()] {
                    sendFromView(screen, "ungarrison_hero", {{"hero_id", defId}, {"slot_id", slot}});
                });
            } else {
                cell.setClass("herocell_btn", "orange_btn", false);
                cell.setClass("herocell_btn", "disabled_btn");
            }
        } else {
            cell.setClass("herocell_btn", "orange_btn");
            cell.setLocalizedText("herocell_btn_main_txt", "heroselection_main_btn_gar");
            // The cell and slot values are copied now, so the detail page opens with the state
            // from when the cell was filled.
            tapOr([data = heroData.toValue(), slot = slotData.values()] {
                PageView::Push("hero_garrison_detail_hero", "hero_garrison_detail_hero",
                               {{"hero_data", data}, {"slot_data", slot}}, "v_hero_garrison_detail.rml");
            });
        }
        // Each test asks whether the part is set, so a value of 0 is still applied. A locked cell
        // skips this and keeps its locked background.
        if (heroData.s)
            cell.setProperty("banner", "saturation", *heroData.s);
        if (heroData.h)
            cell.setProperty("banner", "hue", *heroData.h);
        if (heroData.b)
            cell.setProperty("banner", "brightness", *heroData.b);
    }
    cell.setVisible("herocell_info_btn", false);
    cell.setEnabled("herocell_info_btn", false);
}

} // namespace veldrane
