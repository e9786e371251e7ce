/*
 * Shows one hero with its gear, energy, card and loadouts. From onLoad there are two paths: the
 * player's own hero is passed in and wired to buttons and listeners by loadOwnHero, while another
 * player's is asked for and drawn once the answer arrives. Both end in refresh, which redraws from
 * _hero, and isBare marks the other player's hero from there on. Parts are also redrawn alone: the
 * slots for a previewed loadout, the energy on a timer, the card when the inventory changes.
 */
#include "game/military/heroes/screens/HeroEquipmentPage.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/screens/ItemEquipmentUtil.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "game/military/heroes/presets/HeroPresetUI.h"
#include "game/military/heroes/presets/HeroPresetViewController.h"
#include "game/military/heroes/screens/HeroEquipmentV3Variant.h"
#include "game/military/heroes/screens/HeroStatsPopup.h"
#include "game/military/heroes/screens/HeroXpBarManager.h"
#include "game/skills/hero/HeroSkillHeader.h"

#include <cmath>

namespace veldrane {

namespace {

std::string slotId(int slot) {
    return "slot_" + std::to_string(slot);
}

/// The banner that pays for what the hero's card does: of the items that turn into its kind, the one held most of.
const FavorItem* bannerOf(const Hero& hero) {
    const CustomHeroDefinition* kind = CustomHeroDefinition::Get(hero.id());
    if (!kind)
        return nullptr;
    const FavorItem* best = nullptr;
    for (const auto& [uid, count] : kind->row("conversion_items"_k).values().fields()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        // Strictly greater, so among equal counts the first one found stays: counts of 0, 3 and 3
        // give the second item. The first item found is taken even at a count of 0, so a banner
        // returned here is not yet one that can be spent, and callers check getCount themselves.
        if (item && (!best || item->getCount() > best->getCount()))
            best = item;
    }
    return best;
}

} // namespace

void HeroEquipmentPage::onLoad() {
    publish("getTopTitle", [] { return localize("heroprofile_sub_title"); });
    closeOnClick("close");
    // Has to run before hidePresetElements below, which reads the hide class of change_hero_btn
    // that this call may clear.
    HeroEquipmentV3Variant::onload(*this);
    onClick("unlock_level_icon", [this] {
        if (_hero && !_hero->isBare())
            _hero->showUnlockLevelPopup();
    });
    // A slot of the player's own hero offers the gear that fits it; another player's shows what is worn there.
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        onClick(slotId(slot.id), [this, id = slot.id] {
            // The slots can be clicked while another player's hero is still being fetched, and
            // _hero is null until then.
            if (!_hero)
                return;
            if (!_hero->isBare())
                return ItemEquipmentUtil::SelectSlot(_hero, id);
            for (const Ref<EmpireCraftItem>& item : _hero->getAllEquipment()) {
                if (item->equip_slot() == id)
                    return ItemEquipmentUtil::SelectSlotOverride(*_hero, item);
            }
        });
    }
    if (const Value other = param("override_hero"_k); other.isTable()) {
        HeroEquipmentV3Variant::hideElementsForOtherHero(*this);
        HeroEquipmentV3Variant::hidePresetElements(*this);
        fetchOtherHero();
        return;
    }
    _hero = param("hero"_k).as<Hero>();
    // loadOwnHero and the handlers it installs use _hero without a check, so the page must not go
    // on without one.
    if (!_hero)
        return close();
    loadOwnHero();
}

void HeroEquipmentPage::onUnload() {
    // The drop-down's state lives outside the page. Left as it is, it would still count as open on
    // the next page, and the first click there would take the closing branch.
    HeroEquipmentV3Variant::onunload();
}

void HeroEquipmentPage::loadOwnHero() {
    own(_hero->_addUpdateListener([this](Hero&) { refresh(); }));
    listenTo<EmpireCraftItem>([this] { refresh(); });
    every(1, [this] { refreshEnergy(); });

    // A preview changes nothing on the hero. _previewSlot only makes refreshSlots read the gear of
    // that loadout instead of what is worn, so cancelling is a reset and a redraw.
    const auto preview = [this](int slot) {
        _previewSlot = slot;
        refreshSlots();
    };
    const auto cancelPreview = [this] {
        _previewSlot.reset();
        refreshSlots();
    };
    // Built before the published function and the listeners below, which use _presets unchecked.
    _presets = make<HeroPresetViewController>(
        Ref<DocumentController>(this), _hero,
        HeroPresetViewController::Actions{.preview = guard(preview),
                                          .cancelPreview = guard(cancelPreview),
                                          .updated = guard([this] { showLockedPresets(); })});
    publish("onTouchPresetSlot", [this](Value slot) { _presets->onTouchPresetSlot(slot); });
    onClick("hero_skills_btn", [this] { HeroSkillHeader::GetInstance({.hero = _hero})->show(); });
    onClick("hero_stats_btn", [this] { Popup::LoadModal(HeroStatsPopup::kDocument, {{"hero", _hero}}); });
    // A hero is its own card: the star marks it a favourite.
    onClick("favorite_btn", [this] { _hero->useHeroCardFavoriteToggle(_hero->id()); });
    // A banner of the hero's kind adds a star to its card or raises it a level.
    onClick("card_rank_up_btn", [this] {
        if (const FavorItem* banner = bannerOf(*_hero); banner && banner->getCount() >= 1)
            _hero->rankUpByHeroCard(_hero->id());
    });
    // Asked again at the click, since the button's look dates from the last refreshCard.
    onClick("card_level_up_btn", [this] {
        if (canLevelUpByCard())
            _hero->useHeroCardLevelUp(_hero->id());
    });
    // A change in the banners held can alter which one bannerOf picks, and turn both card buttons
    // on or off.
    listenTo<EmpireInventory>([this] { refreshCard(); });
    onClick("hero_presets_btn", [this] { HeroEquipmentV3Variant::onToggleDropDown(*this); });
    // While loadouts are still shut, their locked button tells how this kind of hero opens them.
    onClick("hero_presets_locked_btn", [] { HeroPresetViewController::HeroPresetRequirementNotMet(); });
    onClick("edit_preset_btn", [this] {
        // Slot numbers start at 1. A hero with loadout 3 opens the editor on slot 3; a value of 0
        // or less opens it on slot 1.
        const int worn = _hero->integer("preset_slot_id"_k);
        pushDocument("hero_presets.rml", {{"preset_slot_id", worn > 0 ? worn : 1}});
    });
    // The rows follow new loadouts, unlocks and the worn one.
    listenTo<HeroPreset>([this] { _presets->updatePresetSlots(); });
    own(_hero->_addUpdateListener([this](Hero&) { _presets->updatePresetSlots(); }));
    _presets->show(nullptr);
    refresh();
}

void HeroEquipmentPage::showLockedPresets() {
    const std::optional<const HeroPresetUI*> unlock = HeroPresetUI::GetCurrentPresetUIData();
    // The optional can hold a null pointer, so both the optional and the pointer inside it are
    // tested.
    const bool locked = HeroPreset::CanHeroPreset() && !HeroPresetController::ShowPreset() && unlock && *unlock;
    setVisible("hero_presets_locked_btn", locked);
    // The panel is shared with the change of hero and the drop-down, so it is shown when needed
    // here but not hidden otherwise.
    if (locked)
        show("preset_drop_bg");
}

void HeroEquipmentPage::fetchOtherHero() {
    const Value other = param("override_hero"_k);
    HeroController::GetOthersHeroV2(other["user_id"_k].number(), other["empire_id"_k].number(), other["id"_k].integer(),
                                    this)
        .next([this](const Value& data) {
            // The hero may come wrapped in a "hero" table or be the whole answer.
            _hero = Hero::CreateOtherPlayersHero(data["hero"_k].isTable() ? data["hero"_k] : data);
            refresh();
        });
}

void HeroEquipmentPage::refresh() {
    // refreshGlow and refreshCard have no null check of their own and rely on this one.
    if (!_hero)
        return;
    // A name that a player gave is their text, never markup; a hero that no one renamed bears its kind's name.
    setText("hero_name", _hero->displayName());
    setLocalizedText("hero_level", "hero_level_value", {{"level", _hero->getLevel()}});
    setImage("portrait_img", _hero->text("portrait"_k));
    setImage("level_badge", Hero::GetHeroLevelIconBg(_hero->getLevel()));
    setText("hero_power", NumberFormatter::localize(_hero->getPower()));
    HeroXpBarManager::UpdateXpBar(*this, *_hero);
    setClass("favorite_btn", "on", _hero->flag("favorite"_k));
    if (_hero->isBare()) {
        // Another player's hero is neither raised nor marked from here.
        setClass("favorite_btn", "hide", true);
        setClass("level_up_icon", "hide", true);
        setClass("unlock_level_icon", "hide", true);
    }
    refreshSlots();
    refreshEnergy();
    refreshGlow();
    refreshCard();
}

// The one rule behind both the level button's look and its click, so the two cannot disagree. It
// needs _hero to be set.
bool HeroEquipmentPage::canLevelUpByCard() const {
    const FavorItem* banner = bannerOf(*_hero);
    const Hero::LevelProgress progress = _hero->levelProgress();
    return banner && banner->getCount() >= 1 && _hero->isAvailable() && progress.needed && !progress.nextLevelLocked;
}

void HeroEquipmentPage::refreshCard() {
    // Another player's card is theirs, and a kind that no banner turns into has nothing to spend on it.
    const FavorItem* banner = _hero->isBare() ? nullptr : bannerOf(*_hero);
    // A banner held zero times still shows the panel, with both buttons disabled; only the lack of
    // any banner hides it.
    setClass("card_panel", "hide", !banner);
    if (!banner)
        return;
    setLocalizedText("card_stars", "hero_card_stars", {{"stars", _hero->number("star_rank"_k)}});
    setLocalizedText("card_held", "hero_card_held",
                     {{"item", localize(banner->getName())}, {"count", banner->getCount()}});
    setEnabled("card_rank_up_btn", banner->getCount() >= 1);
    setEnabled("card_level_up_btn", canLevelUpByCard());
}

void HeroEquipmentPage::refreshSlots() {
    if (!_hero)
        return;
    // If Find yields no loadout for the slot, previewed is null and the worn gear is drawn as
    // usual.
    const Ref<HeroPreset> previewed = _previewSlot ? HeroPreset::Find(_hero->id(), *_previewSlot) : nullptr;
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        Ref<EmpireCraftItem> item;
        if (previewed) {
            const std::optional<int> itemId = previewed->getEquipItemOn(slot.id);
            // An id of 0 counts as no item, just like a missing id, so the slot is drawn empty.
            item = itemId && *itemId != 0 ? EmpireCraftItem::Get(*itemId) : nullptr;
        } else if (!_hero->isBare()) {
            item = _hero->getEquippedItem(slot.id);
        } else {
            // Another player's hero comes with the gear that it wears.
            for (const Ref<EmpireCraftItem>& worn : _hero->getAllEquipment()) {
                if (worn->equip_slot() == slot.id)
                    item = worn;
            }
        }
        // Locks are drawn only on the player's own hero; another player's slots appear without
        // them.
        const bool locked = !_hero->isBare() && !Hero::SlotIsUnlocked(slot.id, _hero->id());
        const Subtree cell = within(slotId(slot.id));
        const HeroEquipmentV3Variant::SlotOverride* look = HeroEquipmentV3Variant::slot_override_data(slot.id);
        const std::string image = item ? item->getImage() : std::string();
        const std::string_view empty = look ? look->emptySlotBgImage : slot.emptyIcon;
        // Gear that has no image borrows the empty slot's picture, yet is not classed as empty,
        // because the class below follows the item and not the image. An empty weapon slot gets
        // empty_slot2.png from its override, while slots without an override use their own
        // emptyIcon.
        cell.setImage("icon", image.empty() ? std::string(empty) : image);
        cell.setClass("icon", "empty", !item);
        if (look)
            cell.setClass("icon", look->cellClass, true);
        cell.setVisible("lock", locked);
        cell.setLocalizedText("label", "hero_slot_" + std::string(slot.equipmentKey));
    }
}

void HeroEquipmentPage::refreshEnergy() {
    if (!_hero)
        return;
    const double cap = _hero->getEnergyCap();
    const double energy = std::floor(_hero->getCurrentEnergy());
    setText("energy_val", NumberFormatter::localize(energy) + "/" + NumberFormatter::localize(cap));
    // Energy above the cap fills the bar without overflowing it, though the text keeps the real
    // number. A cap of 0 counts as full, which also avoids a division by zero. For example, 37.8
    // of 150 is floored to 37, the fraction is about 0.247 and the width becomes 24%; 200 of 150
    // gives 100%.
    const double fraction = cap > 0 ? std::min(1.0, energy / cap) : 1.0;
    setProperty("energy_fill", "width", std::to_string(static_cast<int>(fraction * 100)) + "%");
    setText("energy_time", _hero->getEnergyChargingKey());
}

void HeroEquipmentPage::refreshGlow() {
    if (_hero->isBare())
        return;
    const Hero::SetLevel set = _hero->getEquippedSetLevel(true, false);
    // The hide hook runs the reset at once, so an earlier glow is cleared before the new one is
    // chosen. With no tint or show hook, the look depends on set.count alone.
    HeroEquipmentV3Variant::showHeroGlow(*this, set.count, _hero->getAllEquipment(),
                                         {.hide = [](const HeroEquipmentV3Variant::GlowReset& reset) { reset(); }});
}

} // namespace veldrane
