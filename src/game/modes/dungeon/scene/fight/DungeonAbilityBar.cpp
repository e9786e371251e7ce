#include "game/modes/dungeon/scene/fight/DungeonAbilityBar.h"

#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"
#include "game/modes/dungeon/screens/DungeonScreens.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {
namespace {

std::string slotId(std::string_view prefix, int slot) {
    return std::string(prefix) + std::to_string(slot);
}

bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

} // namespace

Ref<rml::Element> DungeonAbilityBar::getAbilityButtonElement(int slot) const {
    return _scene.mainElement(slotId("ability_button", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityIconElement(int slot) const {
    return _scene.mainElement(slotId("ability_icon", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityGlowElement(int slot) const {
    return _scene.mainElement(slotId("ability_on", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityOverlayElement(int slot) const {
    return _scene.mainElement(slotId("ability_overlay", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityManaElement(int slot) const {
    return _scene.mainElement(slotId("ability_mana", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityManaIcon(int slot) const {
    const Ref<rml::Element> button = getAbilityButtonElement(slot);
    return button ? button->GetElementById("ability_cost_icon") : nullptr;
}

Ref<rml::Element> DungeonAbilityBar::getAbilityPulseContainer(int slot) const {
    return _scene.mainElement(slotId("ability_pulse_container", slot));
}

Ref<rml::Element> DungeonAbilityBar::getAbilityLockElement(int slot) const {
    return _scene.mainElement(slotId("ability_lock", slot));
}

Ref<rml::Element> DungeonAbilityBar::getCooldownTextElement(int slot) const {
    return _scene.mainElement(slotId("cooldown_text", slot));
}

Ref<rml::Element> DungeonAbilityBar::getCombatModeLabel() const {
    return _scene.mainElement("attack_mode_label");
}

void DungeonAbilityBar::updateAbilityBar() {
    if (!_scene.hero)
        return;
    const ExplorerCombatant& combatant = *_scene.hero->combatant;
    for (int slot = 1; slot <= combatant.getNumAbilities(); ++slot)
        setAbility(slot, combatant.getAbility(slot));
}

void DungeonAbilityBar::setAbility(int slot, const Ref<DungeonAbility>& ability) {
    if (!isOpen(_scene.combatDocument()) || !ability)
        return;
    if (const Ref<rml::Element> icon = getAbilityIconElement(slot))
        icon->SetAttribute("src", ability->type().iconFilename());
    updateAbilityState(slot);
    const int cost = _scene.hero ? _scene.hero->combatant->getAbilityCost(slot) : 0;
    const Ref<rml::Element> label = getAbilityManaElement(slot);
    const Ref<rml::Element> costIcon = getAbilityManaIcon(slot);
    if (cost > 0) {
        if (label) {
            label->SetInnerText(comma_format(cost));
            label->RemoveClass(rml::Element::kHideClass);
        }
        return;
    }
    if (label)
        label->AddClass(rml::Element::kHideClass);
    if (costIcon)
        costIcon->AddClass(rml::Element::kHideClass);
    // One item cost stands in for the mana that the ability does not cost.
    for (const auto& [uid, count] : ability->type().itemCost()) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (!item)
            continue;
        if (costIcon) {
            costIcon->SetAttribute("src", item->getImage());
            costIcon->RemoveClass(rml::Element::kHideClass);
        }
        if (label) {
            label->SetInnerText(comma_format(count));
            label->RemoveClass(rml::Element::kHideClass);
        }
        break;
    }
}

bool DungeonAbilityBar::isHeroCaptureAbility(int slot) const {
    return _scene.hero && _scene.hero->combatant->isCaptureAbility(slot);
}

bool DungeonAbilityBar::canShowAbility(int slot) const {
    return !isHeroCaptureAbility(slot) || (_scene.monster && _scene.monster->canCapture);
}

bool DungeonAbilityBar::isAbilityLocked(int slot) const {
    return isHeroCaptureAbility(slot);
}

bool DungeonAbilityBar::hasAbilityMana(int slot) const {
    if (!_scene.hero)
        return false;
    const int held = _scene.getCombat() ? _scene.getCombat()->getQueuedMana() : 0;
    return _scene.hero->combatant->getAbilityCost(slot) <= _scene.hero->combatant->mp - held;
}

bool DungeonAbilityBar::hasAbilityCooldown(int slot) const {
    return _scene.getCombat() && _scene.getCombat()->getRemainingAbilityCooldown(slot) > 0;
}

bool DungeonAbilityBar::CheckAbilityConsumableRequirement(std::string_view itemUid, double amount) {
    return amount <= DungeonHero::getConsumableCount(itemUid);
}

bool DungeonAbilityBar::canUseAbility(int slot) const {
    if (!_scene.hero || !_scene.getCombat() || isAbilityLocked(slot))
        return false;
    if (const std::optional<CountMap> items = _scene.hero->combatant->doesAbilityRequireItem(slot))
        for (const auto& [uid, count] : *items)
            if (!CheckAbilityConsumableRequirement(uid, count))
                return false;
    return hasAbilityMana(slot) && !hasAbilityCooldown(slot);
}

bool DungeonAbilityBar::isAbilityOn(int slot) const {
    if (!_scene.getCombat())
        return false;
    if (_scene.getCombat()->mode == ExplorerCombat::kModeQueue)
        return _scene.getCombat()->isQueued(slot);
    if (_scene.getCombat()->mode == ExplorerCombat::kModeToggle) {
        const auto found = _scene.toggledAbilities.find(slot);
        return found != _scene.toggledAbilities.end() && found->second;
    }
    return false;
}

bool DungeonAbilityBar::isAbilityEnabled(int slot) const {
    return canUseAbility(slot) && !isAbilityOn(slot) && _scene.getCombat() && !_scene.getCombat()->hasQueuedAbility();
}

void DungeonAbilityBar::updateAbilityState(int slot) {
    const Ref<rml::Element> button = getAbilityButtonElement(slot);
    if (isHeroCaptureAbility(slot) && !canShowAbility(slot)) {
        if (button)
            button->AddClass(rml::Element::kHideClass);
        return;
    }
    const bool locked = isAbilityLocked(slot);
    const bool on = isAbilityOn(slot);
    const bool enabled = isAbilityEnabled(slot);
    if (const Ref<rml::Element> lock = getAbilityLockElement(slot))
        lock->SetClass(rml::Element::kHideClass, !locked);
    if (const Ref<rml::Element> glow = getAbilityGlowElement(slot))
        glow->SetClass(rml::Element::kHideClass, DungeonSceneVariant::DisableAbilityHightlight || !on);
    if (button) {
        button->SetClass(rml::Element::kIgnoreClicksClass, !(locked || enabled));
        button->SetClass("ok", enabled);
    }
    if (const Ref<rml::Element> overlay = getAbilityOverlayElement(slot)) {
        overlay->SetClass(rml::Element::kHideClass, enabled);
        overlay->SetClass("dark_overlay", !enabled);
    }
    if (const Ref<rml::Element> label = getAbilityManaElement(slot)) {
        const bool white = hasAbilityMana(slot) || on;
        label->SetClass("white_text", white);
        label->SetClass("red_text", !white);
    }
    const auto last = abilityButtonActive.find(slot);
    if (enabled && (last == abilityButtonActive.end() || !last->second))
        PlayPingAnimation(getAbilityPulseContainer(slot));
    abilityButtonActive[slot] = enabled;
}

void DungeonAbilityBar::updateAbilityStates() {
    if (!_scene.getCombat() || !_scene.hero)
        return;
    for (int slot = 1; slot <= _scene.hero->combatant->getNumAbilities(); ++slot)
        updateAbilityState(slot);
}

bool DungeonAbilityBar::hasEnabledAbilityIcon(int slot) const {
    const auto found = abilityButtonActive.find(slot);
    return getAbilityButtonElement(slot) && found != abilityButtonActive.end() && found->second;
}

bool DungeonAbilityBar::PlayPingAnimation(const Ref<rml::Element>& container) {
    if (!container)
        return false;
    container->SetInnerRML(markup("<img class='pulse_animation' anim-loop='false' src='pulse_square.xml'/>"));
    return true;
}

void DungeonAbilityBar::onAbilityClicked(int slot) {
    if (!_scene.getCombat())
        return;
    // The padlock says why it is there whenever it is tapped: an ordinary room's fight starts as the room shows, so
    // a word given only before the fight would never be seen there. Once the fight runs its rounds go on by
    // themselves, so the word comes as a toast that leaves the bar and the fight free, in place of a box over them.
    if (isAbilityLocked(slot)) {
        const std::string why = localize("pet_monster_ability_locked_desc") + " " + DungeonScreens::petSlotsHint();
        if (_scene.getCombat()->isStarted()) {
            Toasts::pushToastWithOptions({.unlocalized_title = "pet_monster_ability_locked_title",
                                          .content = why,
                                          .image_name = "icon_lock.svg",
                                          .ignoreMultiple = true});
            AudioEngine::GetInstance().playSound(Sounds::miscBtn);
        } else if (!Popup::GetPopup("dungeon_ok_popup.rml")) {
            Popup::LoadModal("dungeon_ok_popup.rml",
                             Value{{"title", localize("pet_monster_ability_locked_title")}, {"description", why}});
        }
        return;
    }
    if (_scene.getCombat()->mode == ExplorerCombat::kModeQueue)
        queueAbility(slot);
    else if (_scene.getCombat()->mode == ExplorerCombat::kModeToggle)
        toggleAbility(slot);
    else if (_scene.getCombat()->mode == ExplorerCombat::kModeTurn)
        useTurnAbility(slot);
    AudioEngine::GetInstance().playSound(Sounds::miscBtn);
}

void DungeonAbilityBar::queueAbility(int slot) {
    if (!canUseAbility(slot))
        return;
    _scene.getCombat()->queueAbility(slot);
    updateAbilityStates();
}

void DungeonAbilityBar::toggleAbility(int slot) {
    if (!canUseAbility(slot))
        return;
    _scene.getCombat()->toggleAbility(slot);
    updateAbilityStates();
}

void DungeonAbilityBar::useTurnAbility(int slot) {
    if (slot != ExplorerCombatant::kAutoAttackIndex && !canUseAbility(slot))
        return;
    _scene.hideTurnUi();
    _scene.getCombat()->sendQueuedActions(std::vector<int>{slot});
}

void DungeonAbilityBar::showAbilityButtons() {
    if (!_scene.hero)
        return;
    for (int slot = 1; slot <= _scene.hero->combatant->getNumAbilities(); ++slot) {
        if (const Ref<rml::Element> button = getAbilityButtonElement(slot))
            button->RemoveClass(rml::Element::kHideClass);
        updateAbilityState(slot);
    }
    if (_scene.combatMode() == ExplorerCombat::kModeTurn)
        if (const Ref<rml::Element> attack = getAbilityButtonElement(0))
            attack->RemoveClass(rml::Element::kHideClass);
}

void DungeonAbilityBar::hideAbilityButtons() {
    const int count = _scene.hero ? _scene.hero->combatant->getNumAbilities() : 0;
    for (int slot = 0; slot <= count; ++slot)
        if (const Ref<rml::Element> button = getAbilityButtonElement(slot))
            button->AddClass(rml::Element::kHideClass);
    abilityButtonActive.clear();
}

void DungeonAbilityBar::refreshAbilityCooldown(int slot) {
    if (!_scene.getCombat())
        return;
    const int remaining = _scene.getCombat()->getRemainingAbilityCooldown(slot);
    if (const Ref<rml::Element> label = getCooldownTextElement(slot)) {
        label->SetInnerText(std::to_string(remaining));
        label->SetClass(rml::Element::kHideClass, remaining == 0);
    }
    updateAbilityState(slot);
}

void DungeonAbilityBar::refreshAbilityCooldowns() {
    if (!_scene.hero)
        return;
    for (int slot = 1; slot <= _scene.hero->combatant->getNumAbilities(); ++slot)
        refreshAbilityCooldown(slot);
}

void DungeonAbilityBar::resetAbilityCooldown(int slot) {
    updateAbilityState(slot);
    if (const Ref<rml::Element> label = getCooldownTextElement(slot))
        label->AddClass(rml::Element::kHideClass);
}

void DungeonAbilityBar::refreshAbilityCooldownDisplay() {
    if (!_scene.hero || !_scene.getCombat())
        return;
    for (int slot = 1; slot <= _scene.hero->combatant->getNumAbilities(); ++slot) {
        const int remaining = _scene.getCombat()->getRemainingAbilityCooldown(slot);
        if (remaining > 0) {
            if (const Ref<rml::Element> label = getCooldownTextElement(slot))
                label->SetInnerText(std::to_string(remaining));
        } else {
            resetAbilityCooldown(slot);
        }
    }
}

} // namespace veldrane
