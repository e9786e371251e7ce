/*
 * Builds the preset list and the preset editor, and the one-line summary that stands for a preset.
 * The list is drawn straight from the synced records and redrawn whole when one changes. The
 * editor copies a preset into its own members and input fields at load, and nothing leaves it
 * until save. Both pages send their changes by way of an item picked in the item shop, whose
 * callback then redraws the list or closes the editor.
 */
#include "game/military/marches/presets/CombatPresetScreens.h"

#include "base/Json.h"
#include "base/Markup.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/presets/CombatPreset.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/Unit.h"

#include <algorithm>
#include <cmath>

// The barracks keep the city's combat presets: a row per slot, locked ones leading to the research that opens them,
// and an editor that stores what a march of the slot sends, through a preset item.

namespace veldrane::CombatPresetScreens {

namespace {

// May be null for a unit without a known group; callers then treat its amounts as shares.
const DeploymentGroup* groupOf(const Unit& unit) {
    return DeploymentGroup::GetByUID(unit.getDeploymentGroup());
}

/// Sends what the player chose through an item of the type, from the item shop, which offers to buy one when none is
/// held; the callback follows the answer.
void useItem(std::string_view type, Value params, std::function<void()> done) {
    // The callback travels inside the params, so it has to be set before they are moved into the
    // shop call.
    params.set("callback"_k, Value::function([done = std::move(done)] {
                   if (done)
                       done();
               }));
    ItemShop::PopupItemShop({.favor_type = std::string(type), .params = std::move(params)});
}

// Holds no state of its own: each row is worked out from the slot number and the records, so a
// redraw is enough to bring the page up to date.
class PresetPage final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        setLocalizedText("title", "combat_presets_title");
        listenTo<CombatPreset>([this] { show(); });
        show();
    }

    void show() {
        // Element ids are made from the slot number, so the old rows must go before new ones with
        // the same ids are added and bound.
        removeChildren("preset_slots");
        for (int slot = 1; slot <= CombatPreset::GetMaxUnlockableSlots(); ++slot)
            showSlot(slot);
    }

    void showSlot(int slot) {
        const std::string id = std::to_string(slot);
        if (!CombatPreset::hasUnlockedPresetSlot(slot)) {
            append("preset_slots", markup("<div id='preset_row_{}' class='panel hbox preset_row locked'>"
                                          "<img class='icon' src='icon_lock.svg'/><div class='grow vbox'>"
                                          "<div class='bold'>{}</div><p class='small muted'>{}</p></div>"
                                          "<div id='preset_unlock_{}' class='button compact'>{}</div></div>",
                                          id, localize("combat_preset_no_name", {{"slot_id", slot}}),
                                          localize("combat_preset_locked"), id, localize("combat_preset_research")));
            onClick("preset_unlock_" + id, [] { CombatPreset::OpenRequiredResearchPage(); });
            // A locked slot ends here, so a preset that may still be stored in it is not shown.
            return;
        }
        const Ref<CombatPreset> preset = CombatPreset::GetForSlot(slot);
        // A record without units counts as a free slot, just like no record at all.
        const bool filled = preset && !preset->hasFreePreset();
        // Stays null for a free slot or an unknown unit, and the row then shows the plain troop
        // cell.
        const Unit* main = filled ? Unit::Get(preset->getMajorityUnitInPresetId()) : nullptr;
        const std::string name =
            filled ? preset->getDescription() : localize("combat_preset_no_name", {{"slot_id", slot}});
        // Each row carries both the default mark and the button that sets it, and hides what does
        // not apply. A filled default slot shows the mark, another filled slot shows the button,
        // and a free slot shows neither.
        const bool isDefault = filled && preset->isDefault();
        append("preset_slots",
               markup("<div id='preset_row_{}' class='panel hbox preset_row'><img class='icon' src='{}'/>"
                      "<div class='grow vbox'><div id='preset_name_{}' class='bold'>{}</div>"
                      "<p id='preset_summary_{}' class='small muted'>{}</p>"
                      "<p id='preset_is_default_{}' class='small good{}'>{}</p></div>"
                      "<div class='vbox'><div id='preset_edit_{}' class='button compact'>{}</div>"
                      "<div id='preset_make_default_{}' class='button compact quiet{}'>{}</div></div></div>",
                      id, main ? main->getImage() : std::string("troop_cell.png"), id, name, id,
                      filled ? Summary(*preset) : localize("combat_preset_free"), id, isDefault ? "" : " hide",
                      localize("combat_preset_default"), id,
                      localize(filled ? "combat_preset_change" : "combat_preset_fill"), id,
                      filled && !isDefault ? "" : " hide", localize("combat_preset_make_default")));
        onClick("preset_edit_" + id, [slot] { Popup::LoadModal(kEditor, {{"slot_id", slot}}); });
        // Redraws after the answer in addition to the listener above, so the mark moves even if
        // the callback is the first to arrive.
        onClick("preset_make_default_" + id, [this, slot] {
            useItem(FavorItem::kTypeApplyCombatPreset,
                    {{"title", localize("combat_preset_make_default")}, {"preset_slot_id", slot}},
                    guard([this] { show(); }));
        });
    }
};

// Edits a copy: the toggles change members, the amounts stay in the input fields, and save gathers
// both. The page does not listen for preset changes, so a record that arrives meanwhile leaves the
// player's entries alone.
class PresetEditor final : public DocumentController {
    void onLoad() override {
        _slot = param("slot_id"_k).integer();
        closeOnClick("close");
        const Ref<CombatPreset> preset = CombatPreset::GetForSlot(_slot);
        setText("title", preset ? preset->getEditDescription() : localize("hero_deit_title"));
        setLocalizedText("preset_slot_name", "combat_preset_no_name", {{"slot_id", _slot}});
        buildUnits(preset);
        buildChoices(preset);
        onClick("preset_hero", [this] { choose("preset_hero", _hero); });
        onClick("preset_default", [this] { choose("preset_default", _default); });
        onClick("preset_save", [this] { save(); });
    }

    // Takes the member by reference, so one method flips any flag and keeps its button's look in
    // step with it.
    void choose(const std::string& id, bool& chosen) {
        chosen = !chosen;
        setClass(id, "selected", chosen);
    }

    /// A row per kind of troop and trap that the city holds, with the preset's amount as its group counts it now.
    void buildUnits(const Ref<CombatPreset>& preset) {
        removeChildren("preset_units");
        const Ref<City> city = City::current();
        // Only conversions between shares and numbers need the capacity; without a city it is 0,
        // and a number stored for a percentage group then shows as 0.
        const double capacity = city ? city->getTroopMarchMax() : 0;
        for (const Value& row : SyncedCityUnit::buildUnitList(true).tiered_units) {
            const Unit* unit = Unit::Get(row["id"_k].integer());
            // Units without a row are not read back either, so a preset's unit that the city no
            // longer holds is left out of the next save.
            if (!unit || unit->isBeast() || row["count"_k].number() <= 0)
                continue;
            const DeploymentGroup* group = groupOf(*unit);
            const bool numbers = group && group->isNumberType();
            const double stored = preset ? preset->getAndValidateUnitValue(group, unit->id(), capacity) : 0;
            // Shares are shown whole and capped: 33.4 becomes 33, and a converted 120 becomes 100.
            // Numbers stay as they come.
            const double amount = numbers ? stored : std::min(100.0, std::round(stored));
            const std::string id = std::to_string(unit->id());
            append("preset_units",
                   markup("<div class='hbox preset_unit'><img class='icon small' src='{}'/>"
                          "<div class='grow vbox'><div class='bold'>{}</div><p class='small muted'>{}</p></div>"
                          "<input id='preset_amount_{}' type='text' class='field' value='{}' style='width: 56pt'/>"
                          "</div>",
                          unit->getImage(), localize(unit->getName()),
                          localize(numbers ? "combat_preset_count_of" : "combat_preset_share_of",
                                   {{"count", NumberFormatter::localize(row["count"_k].number())}}),
                          id, amount));
            // The error speaks of a save with no amounts, so it goes away as soon as one is
            // changed.
            on("preset_amount_" + id, "change", [this] { hide("preset_error"); });
            // The kind of amount is kept with the row, because typedUnits needs it to pick the
            // upper limit.
            _units.push_back({unit->id(), numbers});
        }
    }

    /// The hero, the beasts and the monsters that may go along, each a toggle.
    void buildChoices(const Ref<CombatPreset>& preset) {
        _hero = preset && preset->hasHero();
        _default = preset && preset->isDefault();
        // Hides only the button; _hero keeps the preset's value and is saved with it even when
        // there is no current hero.
        setVisible("preset_hero", bool(Hero::current()));
        setClass("preset_hero", "selected", _hero);
        setClass("preset_default", "selected", _default);
        removeChildren("preset_choices");
        for (const Ref<SyncedBeastUnit>& synced : SyncedBeastUnit::GetAllUnlockedBeasts()) {
            const Beast* beast = synced->getBeast();
            if (!beast)
                continue;
            // The list passed along is the member that save reads, so a beast chosen in the preset
            // starts out both marked and listed.
            addChoice("preset_beast_" + beast->uid(), localize(beast->text("name"_k)),
                      preset && preset->hasBeast(beast->uid()), _beasts, beast->uid());
        }
        for (const Ref<CityMonsterToggle>& monster : CityMonsterToggle::GetAllActive()) {
            const MonsterToggle* kind = monster->toggle();
            if (!kind)
                continue;
            addChoice("preset_monster_" + kind->uid(), localize(kind->getName()),
                      preset && preset->hasMonster(kind->uid()), _monsters, kind->uid());
        }
    }

    // The click handler keeps a reference to the list, so it must be a member that lives as long
    // as the page; a local vector would dangle.
    void addChoice(const std::string& id, const std::string& name, bool chosen, std::vector<std::string>& list,
                   const std::string& uid) {
        append("preset_choices",
               markup("<div id='{}' class='button small toggle{}'>{}</div>", id, chosen ? " selected" : "", name));
        if (chosen)
            list.push_back(uid);
        onClick(id, [this, id, uid, &list] {
            // std::erase returns how many entries it removed. 0 means that the uid was not chosen,
            // so it is added now; 1 means that it was, and the erase itself has already taken it
            // out.
            const bool now = std::erase(list, uid) == 0;
            if (now)
                list.push_back(uid);
            setClass(id, "selected", now);
        });
    }

    /// The amounts typed in: whole and not below 0, a share at most 100.
    Value typedUnits() const {
        Value units = Value::map();
        for (const auto& [unitId, numbers] : _units) {
            const double typed = Value(getValue("preset_amount_" + std::to_string(unitId))).number();
            // With a percentage group 12.7 becomes 12 and 150 becomes 100, while a number may go
            // up to 1e9. The finite test comes first because std::clamp would let NaN through.
            const double amount = std::isfinite(typed) ? std::clamp(std::floor(typed), 0.0, numbers ? 1e9 : 100.0) : 0;
            // An amount of 0 is left out, so clearing every field gives an empty map, which save
            // refuses.
            if (amount > 0)
                units.set(Key(std::to_string(unitId)), amount);
        }
        return units;
    }

    // Gives each uid the value 1, the least that hasMonster and hasBeast take as chosen.
    static Value marked(const std::vector<std::string>& uids) {
        Value map = Value::map();
        for (const std::string& uid : uids)
            map.set(Key(uid), 1);
        return map;
    }

    void save() {
        const Value units = typedUnits();
        // One call both shows the error and clears an earlier one. A hero, beasts or monsters
        // alone are not enough to save.
        setVisible("preset_error", units.empty());
        if (units.empty())
            return;
        // The maps travel as JSON text and the flags as 1 or 0, the form that hasHero and
        // isDefault compare against. The amounts are in each group's type of now, as the fields
        // showed them, and no type is sent with them.
        useItem(FavorItem::kTypeSetCombatPreset,
                {{"title", localize("combat_preset_save")},
                 {"preset_slot_id", _slot},
                 {"units", json::encode(units)},
                 {"monsters", json::encode(marked(_monsters))},
                 {"beasts", json::encode(marked(_beasts))},
                 {"use_hero", _hero ? 1 : 0},
                 {"default", _default ? 1 : 0}},
                guard([this] { close(); }));
    }

    struct UnitRow {
        int unitId;
        // True for a count of troops, false for a share of the march.
        bool numbers;
    };
    int _slot = 0;
    // Filled by buildUnits, which only appends; a second call without clearing it would list units
    // twice. The same holds for the two lists below and buildChoices.
    std::vector<UnitRow> _units;
    std::vector<std::string> _beasts;
    std::vector<std::string> _monsters;
    bool _hero = false;
    bool _default = false;
};

} // namespace

// The gate's name comes from the sheet constants at run time, so the feature can be moved to
// another gate without a change here.
bool Available() {
    return GameFeatureProvince::isActive(Key(CombatPreset::GetRequiredFeatureName()));
}

std::string Summary(const CombatPreset& preset) {
    std::vector<std::string> parts;
    for (const auto& [unitId, amount] : preset.counts("units"_k)) {
        const Unit* unit = Unit::Get(unitId);
        // Units that are unknown or have no amount leave no trace in the line.
        if (!unit || amount <= 0)
            continue;
        const DeploymentGroup* group = groupOf(*unit);
        // Shown as stored: a share where the preset kept the group's amounts as shares.
        const bool numbers = group && preset.getAmountType(group->uid()) == CombatPreset::NUMBER_AMOUNT_TYPE;
        parts.push_back(localize(unit->getName()) + " " +
                        (numbers ? NumberFormatter::localize(amount)
                                 : localize("combat_preset_share", {{"share", NumberFormatter::localize(amount)}})));
    }
    if (preset.hasHero())
        parts.push_back(localize("combat_preset_with_hero"));
    // Walks the unlocked beasts, and below the active monsters, instead of the preset's own maps,
    // so one that is stored but not unlocked or active is not named.
    for (const Ref<SyncedBeastUnit>& synced : SyncedBeastUnit::GetAllUnlockedBeasts())
        if (const Beast* beast = synced->getBeast(); beast && preset.hasBeast(beast->uid()))
            parts.push_back(localize(beast->text("name"_k)));
    for (const Ref<CityMonsterToggle>& monster : CityMonsterToggle::GetAllActive())
        if (const MonsterToggle* kind = monster->toggle(); kind && preset.hasMonster(kind->uid()))
            parts.push_back(localize(kind->getName()));
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : ", ") + part;
    return line;
}

// Must run before either page is opened, and the list's edit button opens the second one by the
// same kEditor name.
void Register() {
    Documents::Register<PresetPage>(kPage);
    Documents::Register<PresetEditor>(kEditor);
}

} // namespace veldrane::CombatPresetScreens
