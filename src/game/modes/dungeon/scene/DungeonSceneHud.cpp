/*
 * Draws the combat HUD of the dungeon scene and turns taps on it into calls on the running combat.
 * Ability buttons are redrawn from hero, monster and combat on each refresh; the scene itself
 * keeps just what was last drawn, such as which slots were enabled and how far each bar has moved.
 * A bar change enters through updateStateBar, which stores the target, then either draws it at
 * once or starts a timer whose ticks pass through animateStateBar to setStateBarProgress. Modifier
 * icons and combat texts are separate documents, held in lists so that the next refresh can close
 * them.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/bars/LayeredProgressBarView.h"
#include "framework/ui/widgets/effects/Pulse.h"
#include "game/app/utils/StyleUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/modes/dungeon/DungeonAbility.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kCombatTextDocument = "dungeon_combat_text.rml";
constexpr std::string_view kBuffIconDocument = "dungeon_buffs_icon.rml";
// Interval of the repeating bar timer. A run takes at most five ticks, because updateStateBar
// makes each step at least a fifth of the change.
constexpr double kBarTick = 0.05;
constexpr double kGlowPhase = 0.3;
constexpr std::string_view kPlainBarColor = "#368629";

std::string slotId(std::string_view prefix, int slot) {
    return std::string(prefix) + std::to_string(slot);
}

// Rounds to a whole percent, so 0.256 gives "26%". Nothing is clamped here: a stat above its
// maximum gives more than 100%.
std::string percent(double fraction) {
    return std::to_string(static_cast<long long>(std::lround(fraction * 100))) + "%";
}

/// Layout of the modifier icons, in "%" on tablets and "pt" on phones.
struct IconLayout {
    // All four numbers share the one unit below, so a layout cannot mix percent and points.
    double heroColumnSpacing, heroBottom, monsterTop, horizontalSpacing;
    std::string_view unit;
};

IconLayout iconLayout() {
    if (DeviceConfig::isTablet())
        return {6.8, 30, 19, 9, "%"};
    return {29, 145, 90, 29, "pt"};
}

std::string inUnit(double value, std::string_view unit) {
    return Value(value).text() + std::string(unit);
}

bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

// Takes the first step whose percentage reaches the fraction, so the tables must be sorted
// upwards. With steps at 0.25, 0.5 and 1.0, a fraction of 0.3 picks the 0.5 step. Null means that
// the bar has no table or the fraction lies above the last step; the caller then leaves the
// colours alone.
const DungeonSceneVariant::BarColorStep* colorStep(std::string_view barId, double fraction) {
    const auto pick = [fraction](const auto& steps) -> const DungeonSceneVariant::BarColorStep* {
        for (const DungeonSceneVariant::BarColorStep& step : steps)
            if (step.percentage >= fraction)
                return &step;
        return nullptr;
    };
    if (barId == "player_health_bar")
        return pick(DungeonSceneVariant::color_change_player_health_bar);
    if (barId == "monster_health_bar")
        return pick(DungeonSceneVariant::color_change_monster_health_bar);
    return nullptr;
}

} // namespace

// ---- Slots ----

Ref<rml::Element> DungeonScene::getAbilityButtonElement(int slot) const {
    // Slot 3 becomes the id "ability_button3", and the other slot getters build their ids the same
    // way. Abilities count from 1; slot 0 is the attack button of turn mode.
    return mainElement(slotId("ability_button", slot));
}
Ref<rml::Element> DungeonScene::getAbilityIconElement(int slot) const {
    return mainElement(slotId("ability_icon", slot));
}
Ref<rml::Element> DungeonScene::getAbilityGlowElement(int slot) const {
    return mainElement(slotId("ability_on", slot));
}
Ref<rml::Element> DungeonScene::getAbilityOverlayElement(int slot) const {
    return mainElement(slotId("ability_overlay", slot));
}
Ref<rml::Element> DungeonScene::getAbilityManaElement(int slot) const {
    return mainElement(slotId("ability_mana", slot));
}
// The id of the cost icon carries no slot number, so it has to be searched for inside the slot's
// own button and not in the whole document.
Ref<rml::Element> DungeonScene::getAbilityManaIcon(int slot) const {
    const Ref<rml::Element> button = getAbilityButtonElement(slot);
    return button ? button->GetElementById("ability_cost_icon") : nullptr;
}
Ref<rml::Element> DungeonScene::getAbilityPulseContainer(int slot) const {
    return mainElement(slotId("ability_pulse_container", slot));
}
Ref<rml::Element> DungeonScene::getAbilityLockElement(int slot) const {
    return mainElement(slotId("ability_lock", slot));
}
Ref<rml::Element> DungeonScene::getCooldownTextElement(int slot) const {
    return mainElement(slotId("cooldown_text", slot));
}
Ref<rml::Element> DungeonScene::getCombatModeLabel() const {
    return mainElement("attack_mode_label");
}

void DungeonScene::updateAbilityBar() {
    if (!hero)
        return;
    const ExplorerCombatant& combatant = *hero->combatant;
    for (int slot = 1; slot <= combatant.getNumAbilities(); ++slot)
        setAbility(slot, combatant.getAbility(slot));
}

// Fills in the icon and the price of a slot. A mana cost above zero wins; otherwise the first item
// cost with a known item is shown, and with neither of them both label and icon stay hidden.
void DungeonScene::setAbility(int slot, const Ref<DungeonAbility>& ability) {
    if (!isOpen(main_ui_doc) || !ability)
        return;
    if (const Ref<rml::Element> icon = getAbilityIconElement(slot))
        icon->SetAttribute("src", ability->type().iconFilename());
    updateAbilityState(slot);
    const int cost = hero ? hero->combatant->getAbilityCost(slot) : 0;
    const Ref<rml::Element> label = getAbilityManaElement(slot);
    const Ref<rml::Element> costIcon = getAbilityManaIcon(slot);
    if (cost > 0) {
        if (label) {
            label->SetInnerText(comma_format(cost));
            label->RemoveClass(rml::Element::kHideClass);
        }
        return;
    }
    // Both are hidden first, so that an ability without any cost, or with unknown items alone,
    // does not keep the price of the ability drawn here before.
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
        // The button has room for one price. With costs of an unknown item and two of a known one,
        // the loop skips the first, shows the second with "2" and stops here.
        break;
    }
}

bool DungeonScene::isHeroCaptureAbility(int slot) const {
    return hero && hero->combatant->isCaptureAbility(slot);
}

// A capture ability shows just while there is a monster that can be captured; other abilities are
// not affected by the monster.
bool DungeonScene::canShowAbility(int slot) const {
    return !isHeroCaptureAbility(slot) || (monster && monster->canCapture);
}

// Every capture slot counts as locked here. That makes canUseAbility refuse it, while
// updateAbilityState still lets its button take taps.
bool DungeonScene::isAbilityLocked(int slot) const {
    return isHeroCaptureAbility(slot);
}

// Mana that queued actions will spend is already taken off. With 50 mp, 30 of it queued, a cost of
// 25 fails because 25 is more than the 20 left. Without a combat nothing is held back.
bool DungeonScene::hasAbilityMana(int slot) const {
    if (!hero)
        return false;
    const int held = combat ? combat->getQueuedMana() : 0;
    return hero->combatant->getAbilityCost(slot) <= hero->combatant->mp - held;
}

bool DungeonScene::hasAbilityCooldown(int slot) const {
    return combat && combat->getRemainingAbilityCooldown(slot) > 0;
}

// Holding exactly the amount is enough.
bool DungeonScene::CheckAbilityConsumableRequirement(std::string_view itemUid, double amount) {
    return amount <= DungeonHero::getConsumableCount(itemUid);
}

// Tells whether the ability could be sent now: a combat runs, the slot is not locked, and items,
// mana and cooldown all allow it. If several items are required, each must be held in full. The
// tap handlers check this again before they act.
bool DungeonScene::canUseAbility(int slot) const {
    if (!hero || !combat || isAbilityLocked(slot))
        return false;
    if (const std::optional<CountMap> items = hero->combatant->doesAbilityRequireItem(slot))
        for (const auto& [uid, count] : *items)
            if (!CheckAbilityConsumableRequirement(uid, count))
                return false;
    return hasAbilityMana(slot) && !hasAbilityCooldown(slot);
}

// Where the answer lives depends on the combat mode: the combat knows the queued slots, the
// scene's own map knows the toggled ones, and a slot missing from that map is off. In turn mode
// nothing stays on, since a tap is sent straight away.
bool DungeonScene::isAbilityOn(int slot) const {
    if (!combat)
        return false;
    if (combat->mode == ExplorerCombat::kModeQueue)
        return combat->isQueued(slot);
    if (combat->mode == ExplorerCombat::kModeToggle) {
        const auto found = toggledAbilities.find(slot);
        return found != toggledAbilities.end() && found->second;
    }
    return false;
}

// Stricter than canUseAbility: a slot that is on, or any queued ability, also disables the button.
// One queued ability therefore greys out all the slots until the queue is empty again.
bool DungeonScene::isAbilityEnabled(int slot) const {
    return canUseAbility(slot) && !isAbilityOn(slot) && combat && !combat->hasQueuedAbility();
}

// Brings all elements of one slot in line with the current state. Each element is looked up on its
// own and may be missing. Call it after any change of mana, cooldown, queue or monster, because
// nothing here watches for those.
void DungeonScene::updateAbilityState(int slot) {
    const Ref<rml::Element> button = getAbilityButtonElement(slot);
    // showAbilityButtons reveals every button before it calls this, so the capture button has to
    // be hidden again here when there is nothing to capture.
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
        // A locked button keeps taking taps so that onAbilityClicked can explain the lock. One
        // that is merely unaffordable or cooling down ignores them.
        button->SetClass(rml::Element::kIgnoreClicksClass, !(locked || enabled));
        button->SetClass("ok", enabled);
    }
    if (const Ref<rml::Element> overlay = getAbilityOverlayElement(slot)) {
        overlay->SetClass(rml::Element::kHideClass, enabled);
        overlay->SetClass("dark_overlay", !enabled);
    }
    if (const Ref<rml::Element> label = getAbilityManaElement(slot)) {
        // An ability that is on stays white even if hasAbilityMana now says no, as can happen once
        // its own cost is among the queued mana.
        const bool white = hasAbilityMana(slot) || on;
        label->SetClass("white_text", white);
        label->SetClass("red_text", !white);
    }
    const auto last = abilityButtonActive.find(slot);
    // Pulses just on the change from disabled or unknown to enabled. Refreshes run often, and
    // without this check an enabled button would flash on each of them.
    if (enabled && (last == abilityButtonActive.end() || !last->second))
        PlayPingAnimation(getAbilityPulseContainer(slot));
    // Must come after the comparison above, which needs the value of the previous refresh.
    abilityButtonActive[slot] = enabled;
}

void DungeonScene::updateAbilityStates() {
    if (!combat || !hero)
        return;
    for (int slot = 1; slot <= hero->combatant->getNumAbilities(); ++slot)
        updateAbilityState(slot);
}

// Answers from the last drawn state and does not work it out again, so it is false after
// hideAbilityButtons until the slot has been refreshed.
bool DungeonScene::hasEnabledAbilityIcon(int slot) const {
    const auto found = abilityButtonActive.find(slot);
    return getAbilityButtonElement(slot) && found != abilityButtonActive.end() && found->second;
}

bool DungeonScene::PlayPingAnimation(const Ref<rml::Element>& container) {
    if (!container)
        return false;
    // Replacing the content puts in a new image that does not loop, so each call plays the
    // animation once, even if an earlier image is still there.
    container->SetInnerRML(markup("<img class='pulse_animation' anim-loop='false' src='pulse_square.xml'/>"));
    return true;
}

// ---- Taps ----

void DungeonScene::onAbilityClicked(int slot) {
    if (!combat)
        return;
    // The explanation comes just before the fight has started. Later a tap on a locked slot goes
    // on to the handler of the current mode, where canUseAbility turns it down.
    if (isAbilityLocked(slot) && !combat->isStarted()) {
        Popup::LoadModal("dungeon_ok_popup.rml", Value{{"title", localize("pet_monster_ability_locked_title")},
                                                       {"description", localize("pet_monster_ability_locked_desc")}});
        return;
    }
    if (combat->mode == ExplorerCombat::kModeQueue)
        queueAbility(slot);
    else if (combat->mode == ExplorerCombat::kModeToggle)
        toggleAbility(slot);
    else if (combat->mode == ExplorerCombat::kModeTurn)
        useTurnAbility(slot);
    // The click sounds even when the handler refused the ability.
    AudioEngine::GetInstance().playSound(Sounds::miscBtn);
}

void DungeonScene::queueAbility(int slot) {
    if (!canUseAbility(slot))
        return;
    combat->queueAbility(slot);
    // All slots are refreshed, not just this one, because a queued ability holds back mana and
    // disables the other buttons too.
    updateAbilityStates();
}

void DungeonScene::toggleAbility(int slot) {
    if (!canUseAbility(slot))
        return;
    combat->toggleAbility(slot);
    updateAbilityStates();
}

void DungeonScene::useTurnAbility(int slot) {
    // The auto attack skips the check, so the hero still has a move when no ability can be paid
    // for.
    if (slot != ExplorerCombatant::kAutoAttackIndex && !canUseAbility(slot))
        return;
    // The buttons go before the action is sent, so a second tap cannot send another one for the
    // same turn. Hiding them afterwards would also undo a showTurnUi that the call itself might
    // lead to.
    hideTurnUi();
    combat->sendQueuedActions(std::vector<int>{slot});
}

void DungeonScene::showAbilityButtons() {
    if (!hero)
        return;
    for (int slot = 1; slot <= hero->combatant->getNumAbilities(); ++slot) {
        // Reveal first, refresh second: updateAbilityState may hide a capture button again, and
        // the other order would leave it visible.
        if (const Ref<rml::Element> button = getAbilityButtonElement(slot))
            button->RemoveClass(rml::Element::kHideClass);
        updateAbilityState(slot);
    }
    if (_combatMode == ExplorerCombat::kModeTurn)
        if (const Ref<rml::Element> attack = getAbilityButtonElement(0))
            attack->RemoveClass(rml::Element::kHideClass);
}

// Starts at slot 0 to include the attack button. Without a hero, that is the one button it hides.
void DungeonScene::hideAbilityButtons() {
    const int count = hero ? hero->combatant->getNumAbilities() : 0;
    for (int slot = 0; slot <= count; ++slot)
        if (const Ref<rml::Element> button = getAbilityButtonElement(slot))
            button->AddClass(rml::Element::kHideClass);
    // Forgetting the drawn state makes enabled buttons pulse again when they next appear, which
    // marks the start of a new turn.
    abilityButtonActive.clear();
}

void DungeonScene::showTurnUi() {
    showAbilityButtons();
}

void DungeonScene::hideTurnUi() {
    hideAbilityButtons();
}

// ---- Cooldowns ----

void DungeonScene::refreshAbilityCooldown(int slot) {
    if (!combat)
        return;
    const int remaining = combat->getRemainingAbilityCooldown(slot);
    if (const Ref<rml::Element> label = getCooldownTextElement(slot)) {
        label->SetInnerText(std::to_string(remaining));
        // A label reading "0" is hidden rather than shown.
        label->SetClass(rml::Element::kHideClass, remaining == 0);
    }
    updateAbilityState(slot);
}

void DungeonScene::refreshAbilityCooldowns() {
    if (!hero)
        return;
    for (int slot = 1; slot <= hero->combatant->getNumAbilities(); ++slot)
        refreshAbilityCooldown(slot);
}

// Hides the label without asking the combat for the remaining count, so call it when the cooldown
// is known to be over.
void DungeonScene::resetAbilityCooldown(int slot) {
    updateAbilityState(slot);
    if (const Ref<rml::Element> label = getCooldownTextElement(slot))
        label->AddClass(rml::Element::kHideClass);
}

// Rewrites the numbers that are still running and clears the slots that have finished. It does not
// reveal a hidden label; refreshAbilityCooldown does that.
void DungeonScene::refreshAbilityCooldownDisplay() {
    if (!hero || !combat)
        return;
    for (int slot = 1; slot <= hero->combatant->getNumAbilities(); ++slot) {
        const int remaining = combat->getRemainingAbilityCooldown(slot);
        if (remaining > 0) {
            if (const Ref<rml::Element> label = getCooldownTextElement(slot))
                label->SetInnerText(std::to_string(remaining));
        } else {
            resetAbilityCooldown(slot);
        }
    }
}

// ---- State bars ----

void DungeonScene::registerStateBar(std::string_view barId, std::shared_ptr<LayeredProgressBarView> bar) {
    // The entry may already exist if updateStateBar ran first. It is then kept, so the shown value
    // and target survive when the layered view is attached.
    auto& entry = stateBars[std::string(barId)];
    if (!entry)
        entry = std::make_unique<StateBar>();
    entry->layered = std::move(bar);
}

Ref<rml::Element> DungeonScene::GetStateBar(const Ref<rml::Document>& document, std::string_view barId) {
    return isOpen(document) ? document->GetElementById(barId) : nullptr;
}

// One colour with the single threshold 1.0: this plain bar does not change colour as health falls,
// unlike the layered one.
void DungeonScene::UpdateHPBarColor(const Ref<rml::Element>& bar, double fraction) {
    updateThresholdedBarColor(bar, fraction, {std::string(kPlainBarColor)}, {1.0});
}

void DungeonScene::initializeHeroDisplay() {
    updateHeroHealthBar(true);
    updateHeroManaBar(true);
    updateAbilityBar();
}

void DungeonScene::updateHeroHealthBar(bool skipAnimation) {
    if (!hero || !isOpen(bottom_ui_doc))
        return;
    const ExplorerCombatant& combatant = *hero->combatant;
    updateStateBar(bottom_ui_doc, &combatant, "player_health_bar", combatant.hp, combatant.maxHp(), skipAnimation, {});
}

void DungeonScene::updateHeroManaBar(bool skipAnimation) {
    if (!hero || !isOpen(bottom_ui_doc))
        return;
    const ExplorerCombatant& combatant = *hero->combatant;
    updateStateBar(bottom_ui_doc, &combatant, "player_mana_bar", combatant.mp, combatant.maxMp(), skipAnimation,
                   "player_mana_bar_glow");
}

void DungeonScene::updateMonsterHealthBar(bool skipAnimation) {
    if (!monster || !isOpen(main_ui_doc))
        return;
    const ExplorerCombatant& combatant = *monster->combatant;
    // The glow id is passed just while the monster can be captured. An empty id makes
    // updateStatBarGlow switch off a glow that is still running.
    updateStateBar(main_ui_doc, &combatant, "monster_health_bar", combatant.hp, combatant.maxHp(), skipAnimation,
                   monster->canCapture ? "monster_bar_glow" : "");
}

// Stores the new target and decides how the bar gets there. The bar jumps if animation is skipped,
// if the scene has not loaded yet, or if the change is at most one point; otherwise a timer walks
// it there.
void DungeonScene::updateStateBar(const Ref<rml::Document>& document, const ExplorerCombatant*,
                                  const std::string& barId, double stat, double maxStat, bool skipAnimation,
                                  std::string_view glowId) {
    auto& entry = stateBars[barId];
    if (!entry)
        entry = std::make_unique<StateBar>();
    StateBar& bar = *entry;
    bar.document = document;
    bar.glowId = std::string(glowId);
    const bool animate = !skipAnimation && is_loaded;
    bar.target = stat;
    // Rounded up so that the label and the fraction use the same whole number: a maximum of 99.2
    // counts as 100.
    bar.maximum = std::ceil(maxStat);
    const double old = bar.shown;
    if (!animate || std::abs(bar.target - old) <= 1) {
        bar.timer.cancel();
        setStateBarProgress(barId, bar.target, old);
        return;
    }
    const double difference = bar.target - old;
    // Rounding away from zero keeps the step at one point or more, so the bar cannot stall. From
    // 100 to 63 the step is floor(-7.4) = -8, and the bar shows 92, 84, 76, 68 and then 63.
    bar.step = difference > 0 ? std::ceil(difference / 5) : std::floor(difference / 5);
    // The run starts from what the bar shows now, not from the old target, so a hit during an
    // animation carries on from the visible position.
    bar.timer = make<ZRTimer>(kBarTick, true, guard([this, barId] { animateStateBar(barId); }));
}

// Leaves each bar where it stands; the remaining distance is not drawn.
void DungeonScene::cancelStateBarAnimations() {
    for (auto& [id, bar] : stateBars)
        if (bar)
            bar->timer.cancel();
}

void DungeonScene::animateStateBar(const std::string& barId) {
    const auto found = stateBars.find(barId);
    // A tick can arrive after the scene has closed, and then there is nothing left to draw on.
    if (!opened || found == stateBars.end() || !found->second)
        return;
    StateBar& bar = *found->second;
    const double previous = bar.shown;
    double next = previous + bar.step;
    // Tests both directions, as the step is negative when the stat falls. Landing on the target
    // itself, and not one step past it, also lets setStateBarProgress recognise the end of the
    // run.
    if ((bar.step >= 0 && next >= bar.target) || (bar.step < 0 && next <= bar.target)) {
        next = bar.target;
        bar.timer.cancel();
    }
    setStateBarProgress(barId, next, previous);
}

// Draws one position of a bar, as a layered view or as a plain element depending on the variant.
// The entry for the id must exist, as it does after updateStateBar, because it is dereferenced at
// once. A maximum of zero draws an empty bar.
void DungeonScene::setStateBarProgress(const std::string& barId, double points, double previous) {
    StateBar& bar = *stateBars[barId];
    const Ref<rml::Document> document = bar.document.lock();
    const double fraction = bar.maximum > 0 ? points / bar.maximum : 0;
    const double targetFraction = bar.maximum > 0 ? bar.target / bar.maximum : 0;
    // Share of the way still open, measured from the previous position; it sets the opacity of the
    // flash layer. Going from 100 to 92 with a target of 63 gives 29 / 37, about 0.78, and on
    // arrival it is 0. The check avoids a division by zero when the bar was already there.
    const double change = previous == bar.target ? 0 : (points - bar.target) / (previous - bar.target);
    const bool isHealth = barId != "player_mana_bar";

    if (DungeonSceneVariant::LayeredStatsBarEffect) {
        if (!bar.layered) {
            log::warning("State bar instance not found for %s", barId);
            return;
        }
        // A pulse from an earlier low value is removed before drawing; showStatsBarEffect starts a
        // new one at the end of the run if it is still due.
        if (bar.pulse) {
            bar.pulse->cancel(true, true);
            bar.pulse->resetElement();
            bar.pulse.reset();
        }
        // The value layers jump to the target at once, while change_animation follows with the
        // animated points. The gap between the two shows how much was lost or gained.
        const std::string targetProgress = percent(targetFraction);
        bar.layered->render(Value{
            {"change_flash_overlay",
             Value{{"property", Value{{"width", targetProgress}, {"opacity", Value(change).text()}}}}},
            {"value_gradient", Value{{"property", Value{{"width", targetProgress}}}}},
            {"value", Value{{"property", Value{{"width", targetProgress}}}}},
            {"change_animation", Value{{"property", Value{{"width", percent(fraction)}}}}},
            {"ratio", Value{{"text", comma_format(std::ceil(bar.target)) + " / " + comma_format(bar.maximum)}}},
        });
        // The clamp lets an overfull bar, say 1.1, still match a step that ends at 1.0.
        if (isHealth)
            if (const DungeonSceneVariant::BarColorStep* step = colorStep(barId, std::clamp(targetFraction, 0.0, 1.0)))
                bar.layered->render(Value{
                    {"value_gradient", Value{{"property", Value{{"background-color", std::string(step->gradient)}}}}},
                    {"value", Value{{"property", Value{{"background-color", std::string(step->color)}}}}},
                    {"ending", Value{{"property", Value{{"background-color", std::string(step->color)}}}}},
                    {"background", Value{{"property", Value{{"background-color", std::string(step->bgColor)}}}}},
                });
    } else {
        const Ref<rml::Element> element = GetStateBar(document, barId);
        if (!element) {
            log::warning("State bar not found for %s %s", document ? document->GetSourceURL() : std::string(), barId);
            return;
        }
        if (const Ref<rml::Element> fill = element->GetElementById("progress_bar"))
            fill->SetProperty("width", percent(fraction));
        if (const Ref<rml::Element> title = element->GetElementById("progress_title"))
            title->SetInnerRML(markup("{} / {}", comma_format(std::ceil(points)), comma_format(bar.maximum)));
        if (isHealth)
            UpdateHPBarColor(element, fraction);
    }
    // Stored after drawing, as the next tick or update continues from this value.
    bar.shown = points;
    updateStatBarGlow(barId, fraction);
    // The exact comparison works because the last step assigns the target itself. During a run the
    // effect is therefore left alone.
    if (points == bar.target)
        showStatsBarEffect();
}

void DungeonScene::updateStatBarGlow(const std::string& barId, double fraction) {
    StateBar& bar = *stateBars[barId];
    const Ref<rml::Document> document = bar.document.lock();
    // The threshold itself counts as low.
    const bool wanted = !bar.glowId.empty() && fraction <= lowValueThreshold;
    // activeGlow records which glow is running, so repeated calls do not restart the fade. It is
    // set once the element has been found; until then, later updates try again.
    if (wanted && bar.activeGlow.empty()) {
        if (const Ref<rml::Element> glow = isOpen(document) ? document->GetElementById(bar.glowId) : nullptr) {
            glow->RemoveClass(rml::Element::kHideClass);
            RocketAnimate::startFadeInAndOut(glow, {kGlowPhase, kGlowPhase, kGlowPhase, kGlowPhase});
            bar.activeGlow = bar.glowId;
        }
    } else if (!wanted && !bar.activeGlow.empty()) {
        // Uses the recorded id, because glowId may have been emptied by the time the glow has to
        // stop.
        if (const Ref<rml::Element> glow = isOpen(document) ? document->GetElementById(bar.activeGlow) : nullptr) {
            RocketAnimate::stopFadeInAndOut(glow);
            glow->AddClass(rml::Element::kHideClass);
        }
        bar.activeGlow.clear();
    }
}

// Lets bars that are low outside combat pulse, in the layered variant alone. It goes through all
// configured bars, not just the one that finished, so a call for one bar can also stop the pulse
// of another.
void DungeonScene::showStatsBarEffect() {
    if (!DungeonSceneVariant::LayeredStatsBarEffect)
        return;
    for (const DungeonSceneVariant::EndCombatFlash& flash : DungeonSceneVariant::EndCombatFlashBars) {
        const auto found = stateBars.find(flash.barId);
        if (found == stateBars.end() || !found->second || !found->second->layered)
            continue;
        StateBar& bar = *found->second;
        const Ref<rml::Element> element = bar.layered->element();
        if (!element)
            continue;
        const double fraction = bar.maximum > 0 ? bar.shown / bar.maximum : 0;
        const bool wanted = fraction <= flash.percentage && !isInCombat();
        if (wanted && !bar.pulse) {
            bar.pulse = make<Pulse>(0.5, "linear", Pulse::kEndless, "opacity", Value(1.0), Value(0.5));
            bar.pulse->startPulse(element);
        } else if (!wanted && bar.pulse) {
            bar.pulse->cancel(true, true);
            bar.pulse->resetElement();
            bar.pulse.reset();
            // The pulse may have stopped halfway between 1.0 and 0.5, so full opacity is set
            // again.
            element->SetProperty("opacity", "1.0");
        }
    }
}

// ---- Combat texts ----

void DungeonScene::showCombatText(const DungeonCombatText& texts, std::string_view targetType,
                                  std::string_view textType) {
    const Ref<rml::Document> text = loadDocument(kCombatTextDocument, Value{{"damageText", texts.damageText},
                                                                            {"abilityText", texts.abilityText},
                                                                            {"targetType", std::string(targetType)},
                                                                            {"textType", std::string(textType)}});
    if (text)
        combatTextList.push_back(text);
}

void DungeonScene::clearCombatText() {
    // A text may have closed by itself already, so its state is checked before closing. The list
    // is emptied here and nowhere else in this code.
    for (const Ref<rml::Document>& text : combatTextList)
        if (isOpen(text))
            text->Close();
    combatTextList.clear();
}

// ---- Modifier icons ----

void DungeonScene::ClearModifierIcons(std::vector<Ref<rml::Document>>& icons) {
    for (const Ref<rml::Document>& icon : icons)
        if (isOpen(icon))
            icon->Close();
    icons.clear();
}

// Opens one icon document and adds it to the given list, which is how ClearModifierIcons finds it
// later. Null means that the document did not load; an unknown ability or item is merely logged,
// and the icon is still returned for placing.
Ref<rml::Document> DungeonScene::createBuffIcon(const Fields& modifier, std::vector<Ref<rml::Document>>& icons,
                                                std::function<void()> tapAction) {
    Value parameters = Value::map();
    if (tapAction)
        parameters.set("click_callback"_k, Value::function(std::move(tapAction)));
    const Ref<rml::Document> icon = loadDocument(kBuffIconDocument, parameters);
    if (!icon)
        return nullptr;
    icons.push_back(icon);
    // An icon that comes while the potion store is open goes under it, as the others do.
    if (potion_store_ui && !potion_store_ui->IsUnloaded())
        resetUiZOrder();
    const Ref<rml::Element> image = icon->GetElementById("inventory_icon");
    // The ability wins if the modifier names both an ability and an item.
    if (const std::optional<std::string> abilityUid = modifier.nonEmptyText("ability_uid"_k)) {
        const DungeonAbilityType* ability = DungeonAbilityType::GetByUID(*abilityUid);
        // The icon is taken from level 1, whatever level the modifier came from.
        const std::optional<DungeonAbilityLevel> row = ability ? ability->getLevelData(1) : std::nullopt;
        if (row && image)
            image->SetAttribute("src", row->iconFilename());
        else if (!row)
            log::warning("Ability type not found for %s", *abilityUid);
    } else if (const std::optional<std::string> itemUid = modifier.nonEmptyText("item_uid"_k)) {
        const FavorItem* item = FavorItem::GetByUID(*itemUid);
        if (item && image) {
            std::string source = item->getImage();
            // Swaps the first two characters of the path for "ed", so "abicon.png" becomes
            // "edicon.png". A shorter path is replaced as a whole.
            source.replace(0, std::min<std::size_t>(2, source.size()), "ed");
            image->SetAttribute("src", source);
        } else if (!item) {
            log::warning("Item not found for: %s", *itemUid);
        }
    } else {
        log::warning("Missing information for modifier: %s", modifier.values().toString());
    }
    return icon;
}

// Closes all hero icons and builds them anew, from left to right: the consumable boost, then
// buffs, then debuffs. On a phone with all three, the columns start at 0, 29 and 58 pt.
void DungeonScene::updateHeroModifiers(const ExplorerCombatant::Modifiers& modifiers) {
    ClearModifierIcons(heroCombatModifierIcons);
    ClearModifierIcons(heroConsumableModifierIcons);
    const IconLayout layout = iconLayout();
    std::vector<const std::vector<Fields>*> columns{&modifiers.combatBuffs, &modifiers.combatDebuffs};
    // Drops empty columns at the front, so debuffs move to the left when there are no buffs. An
    // empty column at the end does no harm, as it creates no icons.
    while (!columns.empty() && columns.front()->empty())
        columns.erase(columns.begin());
    double left = 0;
    hasConsumableBoost = false;
    if (!modifiers.itemBuffs.empty()) {
        createConsumableBuffIcon(modifiers.itemBuffs, left);
        left += layout.horizontalSpacing;
        hasConsumableBoost = true;
        TryContextualTutorial();
    }
    for (const std::vector<Fields>* column : columns) {
        createModifierColumn(*column, layout.heroBottom, left);
        left += layout.horizontalSpacing;
    }
}

// Stacks the icons upwards: on a phone the bottoms are 145, 174 and 203 pt. An icon that fails to
// load leaves its place empty.
void DungeonScene::createModifierColumn(const std::vector<Fields>& modifiers, double bottom, double left) {
    const IconLayout layout = iconLayout();
    for (const Fields& modifier : modifiers) {
        const Ref<rml::Document> icon = createBuffIcon(modifier, heroCombatModifierIcons, {});
        if (const Ref<rml::Element> body = icon ? icon->GetElementById("icon_body") : nullptr) {
            body->SetProperty("left", inUnit(left, layout.unit));
            body->SetProperty("bottom", inUnit(bottom, layout.unit));
        }
        bottom += layout.heroColumnSpacing;
    }
}

void DungeonScene::createConsumableBuffIcon(const std::vector<DungeonBoost>& boosts, double left) {
    if (boosts.empty())
        return;
    // One icon stands for all boosts, and the last in the list supplies it.
    const DungeonBoost& boost = boosts.back();
    const IconLayout layout = iconLayout();
    const Ref<rml::Document> icon = createBuffIcon(
        Fields(Value{{"item_uid", boost.item_uid}, {"is_buff", true}, {"expire_move", boost.expire_move}}),
        heroConsumableModifierIcons, guard([this] { openBoostsPopup(); }));
    if (!icon)
        return;
    // Finds the icon through the list, so it has to run after createBuffIcon has added it. The
    // count comes from the last used boost.
    updateConsumableBoostIcons();
    if (const Ref<rml::Element> body = icon->GetElementById("icon_body")) {
        body->SetProperty("left", inUnit(left, layout.unit));
        body->SetProperty("bottom", inUnit(layout.heroBottom, layout.unit));
    }
    // Pulses for a different item or a later expiry, but not for the first boost, when nothing is
    // remembered yet. Going from move 15 to 20 with the same item pulses; drawing 20 again does
    // not.
    if (currentConsumableBuff &&
        (currentConsumableBuff->item_uid != boost.item_uid || boost.expire_move > currentConsumableBuff->expire_move))
        PlayPingAnimation(icon->GetElementById("pulse_container"));
    currentConsumableBuff = ConsumableBuff{.item_uid = boost.item_uid, .expire_move = boost.expire_move};
}

// The monster gets a single row, buffs before debuffs; its item buffs are not drawn.
void DungeonScene::updateMonsterModifiers(const ExplorerCombatant::Modifiers& modifiers) {
    ClearModifierIcons(monsterBuffIcons);
    std::vector<Fields> row = modifiers.combatBuffs;
    row.insert(row.end(), modifiers.combatDebuffs.begin(), modifiers.combatDebuffs.end());
    createModifierRow(row);
    // The icons are newly loaded documents, so the stacking order has to be set again.
    resetUiZOrder();
}

// Places the icons from the left at one height: on a tablet at 0, 9 and 18 percent.
void DungeonScene::createModifierRow(const std::vector<Fields>& modifiers) {
    const IconLayout layout = iconLayout();
    double left = 0;
    for (const Fields& modifier : modifiers) {
        const Ref<rml::Document> icon = createBuffIcon(modifier, monsterBuffIcons, {});
        if (const Ref<rml::Element> body = icon ? icon->GetElementById("icon_body") : nullptr) {
            body->SetProperty("top", inUnit(layout.monsterTop, layout.unit));
            body->SetProperty("left", inUnit(left, layout.unit));
        }
        left += layout.horizontalSpacing;
    }
}

Ref<rml::Document> DungeonScene::getConsumableBoostIcon() const {
    return heroConsumableModifierIcons.empty() ? nullptr : heroConsumableModifierIcons.front();
}

void DungeonScene::updateConsumableBoostIcons() {
    const Ref<rml::Document> icon = getConsumableBoostIcon();
    const std::optional<DungeonBoost> boost = DungeonBoosts::getLastUsedBoost();
    // The icon may be closed, or no boost may have been used yet; either way the count stays as it
    // is.
    if (!isOpen(icon) || !boost)
        return;
    if (const Ref<rml::Element> count = icon->GetElementById("boost_count"))
        count->SetInnerText(comma_format(DungeonHero::getBoostRemainingMoves(*boost)));
}

void DungeonScene::openBoostsPopup() {
    // The boost icon stays visible during a fight, but tapping it then does nothing.
    if (isInCombat())
        return;
    const std::optional<DungeonBoost> boost = DungeonBoosts::getLastUsedBoost();
    if (!boost)
        return;
    Popup::LoadModal("dungeon_item_found_popup.rml",
                     Value{{"drop", boost->item_uid}, {"item_count", 1}, {"item_recheck", true}});
}

} // namespace veldrane
