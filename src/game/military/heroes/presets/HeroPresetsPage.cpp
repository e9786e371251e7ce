/*
 * Draws one loadout from synced records and sends the player's edits to the server, leaving the
 * gear as drawn until new records arrive. When `HeroPreset` or `EmpireCraftItem` records change,
 * the listeners call `refresh`, which redraws the title, the gear and the benefits and, while
 * `_choosing` is set, the list of pieces. The loadout is looked up again for each use instead of
 * being kept, so the page follows what the controller holds for `_slot`.
 */
#include "game/military/heroes/presets/HeroPresetsPage.h"

#include "base/Utf8.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "game/app/utils/BonusText.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/hero/HeroSkillHeader.h"

namespace veldrane {

namespace {

std::string slotId(int slot) {
    return "slot_" + std::to_string(slot);
}

} // namespace

void HeroPresetsPage::onLoad() {
    publish("getTopTitle", [] { return localize("hero_presets_title"); });
    closeOnClick("close");
    // A missing number gives slot 1, and 0 or a negative one is raised to 1, the lowest slot.
    _slot = std::max(1, param("preset_slot_id"_k).integer(1));
    // Leaves before a handler or listener is attached, since the lookups below need a current
    // hero.
    if (!Hero::current())
        return close();
    onClick("save_name", [this] { saveName(); });
    // The loadout's own skill tree, learned apart from the hero's.
    onClick("preset_skills", [this] {
        if (const Ref<HeroPreset> shown = preset())
            HeroSkillHeader::GetInstance({.hero = Hero::current(), .hero_preset = shown})->show();
    });
    onClick("reset_preset", [this] { HeroPresetController::GetInstance().resetPreset({.preset_slot_id = _slot}); });
    onClick("reset_skills", [this] {
        HeroPresetController::GetInstance().resetPresetSkillTree(
            {.preset_slot_id = _slot, .skill_type = BoundHeroSkill::kTypeHero});
    });
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots)
        onClick(slotId(slot.id), [this, id = slot.id] { chooseFor(id); });
    listenTo<HeroPreset>([this] { refresh(); });
    listenTo<EmpireCraftItem>([this] { refresh(); });
    // The name field is filled here and not in `refresh`, so a sync that arrives while the player
    // is typing does not overwrite the text.
    if (const Ref<HeroPreset> shown = preset())
        setValue("preset_name", shown->getEditDescription());
    refresh();
}

Ref<HeroPreset> HeroPresetsPage::preset() const {
    return HeroPresetController::GetInstance().getPresetOnSlot(_slot);
}

void HeroPresetsPage::refresh() {
    // A locked slot has no loadout. The listeners come through here too, so the page can also
    // close later, once the slot no longer has one.
    const Ref<HeroPreset> shown = preset();
    if (!shown)
        return close();
    setText("preset_title", shown->getDescription());
    refreshSlots(*shown);
    refreshStats(*shown);
    // Gear made or lost while the list is open changes what can go in.
    if (_choosing)
        listChoices(*_choosing);
}

void HeroPresetsPage::refreshSlots(const HeroPreset& shown) {
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        // No value and 0 both mean an empty slot. An id for which `Get` gives null is drawn as
        // empty too.
        const std::optional<int> itemId = shown.getEquipItemOn(slot.id);
        const Ref<EmpireCraftItem> item = itemId && *itemId != 0 ? EmpireCraftItem::Get(*itemId) : nullptr;
        const Subtree cell = within(slotId(slot.id));
        const std::string image = item ? item->getImage() : std::string();
        // A piece without a picture also gets the placeholder icon, but the `empty` class follows
        // the piece, not the picture.
        cell.setImage("icon", image.empty() ? std::string(slot.emptyIcon) : image);
        cell.setClass("icon", "empty", !item);
        cell.setLocalizedText("label", "hero_slot_" + std::string(slot.equipmentKey));
    }
}

void HeroPresetsPage::refreshStats(const HeroPreset& shown) {
    // Rows are appended below, so without this each refresh would add the whole list again.
    removeChildren("stats");
    for (const auto& [uid, value] : shown.getBenefitStats()) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus || value == 0)
            continue;
        // One element per row: only the first of several would be appended.
        append("stats", markup("<div><h6 class='left'>{}</h6><h6 class='right'>{}</h6></div>",
                               localize(bonus->getName()), localizeBonusByUID(value, uid, true)));
    }
}

/// A set piece comes out at once; an empty slot lists the player's pieces of that kind.
void HeroPresetsPage::chooseFor(int equipSlotId) {
    const Ref<HeroPreset> shown = preset();
    if (!shown || !HeroEquipment::Find(equipSlotId))
        return;
    // Only the id counts here, not whether the item's record was found, so a tap also takes out a
    // piece that `refreshSlots` had to draw as empty.
    if (const std::optional<int> itemId = shown->getEquipItemOn(equipSlotId); itemId && *itemId != 0) {
        closeChoices();
        HeroPresetController::UnsetEquipment(_slot, equipSlotId, *itemId);
        return;
    }
    listChoices(equipSlotId);
}

void HeroPresetsPage::listChoices(int equipSlotId) {
    const HeroEquipment::Slot* slot = HeroEquipment::Find(equipSlotId);
    if (!slot)
        return closeChoices();
    // While the list is open this runs again on each refresh, and the new rows reuse the ids of
    // the old ones.
    removeChildren("choices");
    _choosing = equipSlotId;
    int listed = 0;
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
        if (item->getType() != slot->slotName)
            continue;
        const std::string id = "choice_" + item->key();
        append("choices", markup("<div id='{}' class='button'>{}</div>", id, item->getName()));
        // The item's key is text; it is turned into a number now, so the tap does not need the
        // item's record.
        onClick(id, [this, equipSlotId, itemId = Value(item->key()).integer()] {
            closeChoices();
            HeroPresetController::PresetEquipment(_slot, equipSlotId, itemId);
        });
        ++listed;
    }
    // Counts pieces of this kind only, so a player who owns gear just for other slots still gets
    // the note.
    if (listed == 0)
        append("choices", markup("<div class='small muted'>{}</div>", localize("preset_empty")));
}

void HeroPresetsPage::closeChoices() {
    // Has to go together with the rows: with `_choosing` still set, the next `refresh` would bring
    // the list back.
    _choosing.reset();
    removeChildren("choices");
}

void HeroPresetsPage::saveName() {
    // Cuts the name before it is sent, whatever length the field let through. An empty name is
    // sent as it is.
    const std::string name = utf8::substr(getValue("preset_name"), 0, HeroPreset::KEYBOARD_MAX_LENGTH);
    NetController::GetInstance().waitRequest({.controller = "hero",
                                              .action = "set_hero_preset_desc",
                                              .params = {{"preset_slot_id", _slot}, {"desc", name}},
                                              ._owner = this});
}

} // namespace veldrane
