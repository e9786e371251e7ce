#include "game/military/heroes/screens/HeroEquipmentPage.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroController.h"
#include "game/military/heroes/screens/HeroXpBarManager.h"

#include <cmath>

namespace veldrane {

namespace {

std::string slotId(int slot) {
    return "slot_" + std::to_string(slot);
}

} // namespace

void HeroEquipmentPage::onLoad() {
    closeOnClick("close");
    onClick("unlock_level_icon", [this] {
        if (_hero && !_hero->isBare())
            _hero->showUnlockLevelPopup();
    });
    if (const Value other = param("override_hero"_k); other.isTable()) {
        fetchOtherHero();
        return;
    }
    _hero = param("hero"_k).as<Hero>();
    if (!_hero)
        return close();
    own(_hero->_addUpdateListener([this](Hero&) { refresh(); }));
    listenTo<EmpireCraftItem>([this] { refresh(); });
    every(1, [this] { refreshEnergy(); });
    refresh();
}

void HeroEquipmentPage::fetchOtherHero() {
    const Value other = param("override_hero"_k);
    HeroController::GetOthersHeroV2(other["user_id"_k].number(), other["empire_id"_k].number(), other["id"_k].integer(),
                                    this)
        .next([this](const Value& data) {
            _hero = Hero::CreateOtherPlayersHero(data["hero"_k].isTable() ? data["hero"_k] : data);
            refresh();
        });
}

void HeroEquipmentPage::refresh() {
    if (!_hero)
        return;
    // Another player's name is their text, never markup.
    setText("hero_name", _hero->isBare() ? _hero->name() : localize(_hero->name()));
    setLocalizedText("hero_level", "hero_level_value", {{"level", _hero->getLevel()}});
    setImage("hero_portrait", _hero->text("portrait"_k));
    setImage("level_badge", Hero::GetHeroLevelIconBg(_hero->getLevel()));
    setText("hero_power", NumberFormatter::localize(_hero->getPower()));
    HeroXpBarManager::UpdateXpBar(*this, *_hero);
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        const Ref<EmpireCraftItem> item = _hero->isBare() ? nullptr : _hero->getEquippedItem(slot.id);
        const bool locked = !_hero->isBare() && !Hero::SlotIsUnlocked(slot.id, _hero->id());
        const Subtree cell = within(slotId(slot.id));
        const std::string image = item ? item->text("image"_k) : std::string();
        cell.setImage("icon", image.empty() ? std::string(slot.emptyIcon) : image);
        cell.setClass("icon", "empty", !item);
        cell.setVisible("lock", locked);
        cell.setLocalizedText("label", "hero_slot_" + std::string(slot.equipmentKey));
    }
    refreshEnergy();
}

void HeroEquipmentPage::refreshEnergy() {
    if (!_hero)
        return;
    const double cap = _hero->getEnergyCap();
    const double energy = std::floor(_hero->getCurrentEnergy());
    setText("energy_val", NumberFormatter::localize(energy) + "/" + NumberFormatter::localize(cap));
    const double fraction = cap > 0 ? std::min(1.0, energy / cap) : 1.0;
    setProperty("energy_fill", "width", std::to_string(static_cast<int>(fraction * 100)) + "%");
    setText("energy_time", _hero->getEnergyChargingKey());
}

} // namespace veldrane
