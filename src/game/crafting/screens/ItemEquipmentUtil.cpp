/*
 * Answers taps on a hero's gear slots and supplies the class and image names that item cells use.
 * A tap opens a notice, opens the equipment list page with the fitting items, or does nothing when
 * the slot, the hero or a needed feature is absent. Separate helpers open the gem viewer, derive
 * the corner icon from filled against total augment slots, and switch the selected look of one
 * list cell. Nothing here keeps state between calls: the list page gets its items and callbacks as
 * document parameters.
 */
#include "game/crafting/screens/ItemEquipmentUtil.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GlobalsVariant.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>

namespace veldrane {

namespace ItemEquipmentUtil {

void SelectSlot(const Ref<Hero>& hero, int slotNumber, Callback equip, Callback transfer, Callback onUnload) {
    if (slotNumber <= 0) {
        log::info("no slot number yet");
        return;
    }
    // An unknown slot number or a null hero ends the tap without a notice; both are used unchecked
    // from here on.
    const HeroEquipment::Slot* slot = HeroEquipment::Find(slotNumber);
    if (!slot || !hero)
        return;
    const std::string slotName(slot->slotName);
    if (!Hero::SlotIsUnlocked(slotNumber, hero->id())) {
        if constexpr (GlobalsVariant::kUseHeroSlots) {
            // With hero slots a locked slot has two outcomes: silence while the unlock feature is
            // off, otherwise a notice. The notice names a level when the hero has one that brings
            // the slot's unlock bonus, and falls back to a general text when there is none.
            if (!GameFeatureProvince::isActive("GearSlotUnlockBonus"))
                return;
            const std::optional<int> level = hero->getLowestLevelWithBenefit(slot->unlockBonus, 1);
            const Value content = level ? Value(localize("heroprofile_gear_slot_locked_by_level", {{"level", *level}}))
                                        : Value("heroprofile_gear_slot_unavailable");
            PageView::LoadModal("ok_popup", {{"title", "heroprofile_notice"}, {"content", content}});
            return;
        }
        PageView::LoadModal("ok_popup",
                            {{"title", "heroprofile_notice"}, {"content", "heroprofile_extra_accessory_missing"}});
        return;
    }
    Value candidates = Value::list();
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
        // The item type is lower-cased but the slot name is not, so a slot name must be lower case
        // to match: type "Helmet" fits slot "helmet". Items with a negative quality are left out
        // whatever their type.
        if (item->quality() < 0 || strings::lower(item->getType()) != slotName)
            continue;
        // Without hero slots an item worn by another hero is left out; one worn by nobody (0) or
        // by this hero stays. With hero slots the wearer is not looked at.
        if (!GlobalsVariant::kUseHeroSlots && item->equip_hero() != 0 && item->equip_hero() != hero->id())
            continue;
        candidates.push(item);
    }
    if (candidates.empty()) {
        PageView::LoadModal(
            "ok_popup",
            {{"title", "hero_equipment_no_item_title"},
             {"content", Value::list({"hero_equipment_no_item_content",
                                      Value{{"category", localize("hero_equipment_category_" + slotName)}}})}});
        return;
    }
    // An empty std::function throws when called, so it becomes an empty Value that the page can
    // test for, not a function that fails on the tap.
    const auto wrap = [](Callback callback) {
        return callback ? Value::function([callback = std::move(callback)] { callback(); }) : Value();
    };
    const Ref<rml::Document> page =
        pushDocument("hero_equipment_list.rml", {{"hero", hero},
                                                 {"item_list", candidates},
                                                 {"slot", slotNumber},
                                                 {"equip", wrap(std::move(equip))},
                                                 {"transfer", wrap(std::move(transfer))},
                                                 {"slot_title", "hero_equipment_category_" + slotName}});
    // Bound after the push because it needs the document that the push returns; without a document
    // the callback is dropped.
    if (page && onUnload)
        page->BindEvent("unload", [onUnload = std::move(onUnload)](rml::Event&) { onUnload(); }, rml::BindMode::Append);
}

void SelectSlotOverride(const Hero& hero, const Ref<EmpireCraftItem>& item) {
    Popup::LoadModal("hero_equipment_gem_viewer_popup.rml",
                     {{"item", item}, {"captured", hero.isCaptured()}, {"public_profile", true}, {"show_gems", true}});
}

Corner GetCornerIconRightStyling(const EmpireCraftItem& item) {
    const auto augments = CraftAugment::AugmentsByIdForType(item.getType());
    // No augment slots for this type, or the feature switched off, gives the hidden class and no
    // image.
    const int total = static_cast<int>(augments.size());
    if (total == 0 || !GameFeatureProvince::isActive("CraftAugmentFeature"))
        return {"corner_icon_right hide", ""};
    int used = 0;
    for (const auto& [id, augment] : augments) {
        if (item.gemIdAtAugmentSlot(augment->id()))
            ++used;
    }
    // The number in the image name has two digits. With three augment slots, no gem gives the plus
    // image, two gems give enchant_level_right_02.png, and three give
    // enchant_level_right_03_max.png.
    if (used == 0)
        return {"corner_icon_right", "enchant_level_right_plus.png"};
    if (used == total)
        return {"corner_icon_right", fmt::format("enchant_level_right_{:02d}_max.png", total)};
    return {"corner_icon_right", fmt::format("enchant_level_right_{:02d}.png", used)};
}

} // namespace ItemEquipmentUtil

namespace HeroEquipmentListVariant {

namespace {

// A cell's element id is its position as decimal text, so position 7 is looked up as "7" and its
// "bg" child is styled. A position without a cell, or a cell without that child, changes nothing.
void setSelected(int position, rml::Document& document, bool on) {
    const Ref<rml::Element> cell = document.GetElementById(std::to_string(position));
    if (const Ref<rml::Element> bg = cell ? cell->GetElementById("bg") : nullptr)
        bg->SetClass("selected", on);
}

} // namespace

void selectStyleOn(int position, rml::Document& document) {
    setSelected(position, document, true);
}

void unselectStyleOn(int position, rml::Document& document) {
    setSelected(position, document, false);
}

std::string_view getItemBackground(bool /*equipped*/) {
    return "empty_slot.png";
}

std::string_view getStatBackground(std::string_view /*stat*/) {
    return {};
}

// Passes captured as true whatever the hero's state, where SelectSlotOverride passes the hero's
// own.
void GemsBtnClick(const Ref<EmpireCraftItem>& item) {
    Popup::LoadModal("hero_equipment_gem_viewer_popup.rml", {{"item", item}, {"captured", true}});
}

bool ShouldShowGemBtn(const EmpireCraftItem& item) {
    return !item.gems().empty();
}

} // namespace HeroEquipmentListVariant

} // namespace veldrane
