/*
 * Keeps the health and mana bars in step with the fighters, moving each from the value on show to
 * the new one in small timed steps. The update methods read a fighter's numbers and pass them to
 * updateStateBar, which sets the bar directly or starts a timer that calls animateStateBar. Both
 * ways end in setStateBarProgress, which draws either the layered or the plain bar, then handles
 * the glow and the flashing outside combat. State is kept by bar id in _stateBars, so a bar needs
 * its entry there before it is drawn.
 */
#include "game/modes/dungeon/scene/fight/DungeonStateBars.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/widgets/bars/LayeredProgressBarView.h"
#include "framework/ui/widgets/effects/Pulse.h"
#include "game/app/utils/StyleUtils.h"
#include "game/modes/dungeon/combat/ExplorerCombatant.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {
namespace {

// Time between two steps of a moving bar; a change takes at most five of them, about a quarter of
// a second.
constexpr double kBarTick = 0.05;

constexpr double kGlowPhase = 0.3;

constexpr std::string_view kPlainBarColor = "#368629";

// Rounds to whole percent, so 0.456 gives "46%". It does not clamp: 1.2 gives "120%".
std::string percent(double fraction) {
    return std::to_string(static_cast<long long>(std::lround(fraction * 100))) + "%";
}

bool isOpen(const Ref<rml::Document>& document) {
    return document && !document->IsUnloaded();
}

// The first step whose percentage reaches the fraction wins, so the steps must be listed in rising
// order. With steps at 0.3 and 1.0, a fraction of 0.25 takes the first and 0.5 the second. Null
// means that the colours stay as they are.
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

// The glow threshold is read once here, with 0.3 as the fallback. It is the capture threshold, but
// the mana bar's glow uses it too.
DungeonStateBars::DungeonStateBars(DungeonScene& scene)
    : _scene(scene), _lowValueThreshold(SheetConstants::GetNumber("DUNGEON", "CAPTURE_HP_THRESHOLD", 0.3)) {}

// An existing entry keeps its numbers, and only its view is replaced. The layered bars need this
// call first, or setStateBarProgress logs a warning and draws nothing.
void DungeonStateBars::registerStateBar(std::string_view barId, std::shared_ptr<LayeredProgressBarView> bar) {
    auto& entry = _stateBars[std::string(barId)];
    if (!entry)
        entry = std::make_unique<StateBar>();
    entry->layered = std::move(bar);
}

Ref<rml::Element> DungeonStateBars::GetStateBar(const Ref<rml::Document>& document, std::string_view barId) {
    return isOpen(document) ? document->GetElementById(barId) : nullptr;
}

// A single colour with the threshold 1.0, so the plain bar looks the same at any fill.
void DungeonStateBars::UpdateHPBarColor(const Ref<rml::Element>& bar, double fraction) {
    updateThresholdedBarColor(bar, fraction, {std::string(kPlainBarColor)}, {1.0});
}

// Skips the animation, so the bars do not visibly fill up from their initial values.
void DungeonStateBars::initializeHeroDisplay() {
    updateHeroHealthBar(true);
    updateHeroManaBar(true);
    _scene.updateAbilityBar();
}

void DungeonStateBars::updateHeroHealthBar(bool skipAnimation) {
    if (!_scene.hero || !isOpen(_scene.bottomDocument()))
        return;
    const ExplorerCombatant& combatant = *_scene.hero->combatant;
    updateStateBar(_scene.bottomDocument(), &combatant, "player_health_bar", combatant.hp, combatant.maxHp(),
                   skipAnimation, {});
}

void DungeonStateBars::updateHeroManaBar(bool skipAnimation) {
    if (!_scene.hero || !isOpen(_scene.bottomDocument()))
        return;
    const ExplorerCombatant& combatant = *_scene.hero->combatant;
    updateStateBar(_scene.bottomDocument(), &combatant, "player_mana_bar", combatant.mp, combatant.maxMp(),
                   skipAnimation, "player_mana_bar_glow");
}

// The glow is named only while the monster can be captured, so a low bar then tells the player
// that a capture is possible.
void DungeonStateBars::updateMonsterHealthBar(bool skipAnimation) {
    if (!_scene.monster || !isOpen(_scene.combatDocument()))
        return;
    const ExplorerCombatant& combatant = *_scene.monster->combatant;
    updateStateBar(_scene.combatDocument(), &combatant, "monster_health_bar", combatant.hp, combatant.maxHp(),
                   skipAnimation, _scene.monster->canCapture ? "monster_bar_glow" : "");
}

// Records the new target, then either draws it at once or starts a timer towards it. The start is
// the value on show, not the last target, so a second hit during a move goes on from where the bar
// stands.
void DungeonStateBars::updateStateBar(const Ref<rml::Document>& document, const ExplorerCombatant*,
                                      const std::string& barId, double stat, double maxStat, bool skipAnimation,
                                      std::string_view glowId) {
    auto& entry = _stateBars[barId];
    if (!entry)
        entry = std::make_unique<StateBar>();
    StateBar& bar = *entry;
    bar.document = document;
    bar.glowId = std::string(glowId);
    const bool animate = !skipAnimation && _scene.isLoadedFully();
    bar.target = stat;
    bar.maximum = std::ceil(maxStat);
    const double old = bar.shown;
    // A difference of 1 or less is too small to animate. Cancelling the timer keeps an earlier
    // move from running on past the new value.
    if (!animate || std::abs(bar.target - old) <= 1) {
        bar.timer.cancel();
        setStateBarProgress(barId, bar.target, old);
        return;
    }
    const double difference = bar.target - old;
    // Rounding away from zero keeps the step from being 0 and the move within five ticks. From 100
    // to 88 the difference is -12, so -2.4 becomes -3 and the bar shows 97, 94, 91 and 88.
    bar.step = difference > 0 ? std::ceil(difference / 5) : std::floor(difference / 5);
    bar.timer = make<ZRTimer>(kBarTick, true, _scene.guard([this, barId] { animateStateBar(barId); }));
}

// The bars stay at the value they had reached; nothing jumps to the target.
void DungeonStateBars::cancelStateBarAnimations() {
    for (auto& [id, bar] : _stateBars)
        if (bar)
            bar->timer.cancel();
}

void DungeonStateBars::animateStateBar(const std::string& barId) {
    const auto found = _stateBars.find(barId);
    if (!_scene.opened || found == _stateBars.end() || !found->second)
        return;
    StateBar& bar = *found->second;
    const double previous = bar.shown;
    double next = previous + bar.step;
    // The direction of the step decides the test, and the last step is cut to the target: with a
    // step of 3, a move from 10 to 21 ends 19, 21 and not 22.
    if ((bar.step >= 0 && next >= bar.target) || (bar.step < 0 && next <= bar.target)) {
        next = bar.target;
        bar.timer.cancel();
    }
    setStateBarProgress(barId, next, previous);
}

// Draws one state of the bar. The entry for barId must exist, as it is used without a test;
// previous is the value shown before this call.
void DungeonStateBars::setStateBarProgress(const std::string& barId, double points, double previous) {
    StateBar& bar = *_stateBars[barId];
    const Ref<rml::Document> document = bar.document.lock();
    const double fraction = bar.maximum > 0 ? points / bar.maximum : 0;
    const double targetFraction = bar.maximum > 0 ? bar.target / bar.maximum : 0;
    // The share of the gap left after this step, used as the flash's opacity. Going from 100 to 60
    // by 8, the first tick gives 32 / 40 = 0.8 and the second 24 / 32 = 0.75, down to 0 at the
    // target. The test avoids a division by zero.
    const double change = previous == bar.target ? 0 : (points - bar.target) / (previous - bar.target);
    const bool isHealth = barId != "player_mana_bar";

    if (DungeonSceneVariant::LayeredStatsBarEffect) {
        if (!bar.layered) {
            log::warning("State bar instance not found for %s", barId);
            return;
        }
        // A running pulse changes the opacity, so it is undone before the bar is drawn again.
        // showStatsBarEffect starts it anew at the end if it is still wanted.
        if (bar.pulse) {
            bar.pulse->cancel(true, true);
            bar.pulse->resetElement();
            bar.pulse.reset();
        }
        const std::string targetProgress = percent(targetFraction);
        // The value and its text jump to the target at once, and only change_animation follows the
        // moving points, so the part lost or gained stays visible for a moment.
        bar.layered->render(Value{
            {"change_flash_overlay",
             Value{{"property", Value{{"width", targetProgress}, {"opacity", Value(change).text()}}}}},
            {"value_gradient", Value{{"property", Value{{"width", targetProgress}}}}},
            {"value", Value{{"property", Value{{"width", targetProgress}}}}},
            {"change_animation", Value{{"property", Value{{"width", percent(fraction)}}}}},
            {"ratio", Value{{"text", comma_format(std::ceil(bar.target)) + " / " + comma_format(bar.maximum)}}},
        });
        // The clamp lets points above the maximum still find a step that ends at 1.0.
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
        // The plain bar has no overlay, so here both the fill and the text follow the moving
        // points.
        if (const Ref<rml::Element> fill = element->GetElementById("progress_bar"))
            fill->SetProperty("width", percent(fraction));
        if (const Ref<rml::Element> title = element->GetElementById("progress_title"))
            title->SetInnerRML(markup("{} / {}", comma_format(std::ceil(points)), comma_format(bar.maximum)));
        if (isHealth)
            UpdateHPBarColor(element, fraction);
    }
    // Must be set before showStatsBarEffect, which works out its fraction from it. The early
    // returns above leave it unchanged.
    bar.shown = points;
    updateStatBarGlow(barId, fraction);
    if (points == bar.target)
        showStatsBarEffect();
}

// activeGlow names the glow that was really started. It keeps each tick from restarting the fade,
// and it lets the glow be stopped even after glowId has become empty, as when a monster can no
// longer be captured.
void DungeonStateBars::updateStatBarGlow(const std::string& barId, double fraction) {
    StateBar& bar = *_stateBars[barId];
    const Ref<rml::Document> document = bar.document.lock();
    const bool wanted = !bar.glowId.empty() && fraction <= _lowValueThreshold;
    if (wanted && bar.activeGlow.empty()) {
        // If the element is not there, activeGlow stays empty and the next update tries again.
        if (const Ref<rml::Element> glow = isOpen(document) ? document->GetElementById(bar.glowId) : nullptr) {
            glow->RemoveClass(rml::Element::kHideClass);
            RocketAnimate::startFadeInAndOut(glow, {kGlowPhase, kGlowPhase, kGlowPhase, kGlowPhase});
            bar.activeGlow = bar.glowId;
        }
    } else if (!wanted && !bar.activeGlow.empty()) {
        if (const Ref<rml::Element> glow = isOpen(document) ? document->GetElementById(bar.activeGlow) : nullptr) {
            RocketAnimate::stopFadeInAndOut(glow);
            glow->AddClass(rml::Element::kHideClass);
        }
        bar.activeGlow.clear();
    }
}

// Goes through all the flashing bars and not just the one that changed, since the end of combat
// matters to each of them. A bar pulses while it is at or below its percentage and no fight is on.
void DungeonStateBars::showStatsBarEffect() {
    if (!DungeonSceneVariant::LayeredStatsBarEffect)
        return;
    for (const DungeonSceneVariant::EndCombatFlash& flash : DungeonSceneVariant::EndCombatFlashBars) {
        const auto found = _stateBars.find(flash.barId);
        if (found == _stateBars.end() || !found->second || !found->second->layered)
            continue;
        StateBar& bar = *found->second;
        const Ref<rml::Element> element = bar.layered->element();
        if (!element)
            continue;
        const double fraction = bar.maximum > 0 ? bar.shown / bar.maximum : 0;
        const bool wanted = fraction <= flash.percentage && !_scene.isInCombat();
        if (wanted && !bar.pulse) {
            bar.pulse = make<Pulse>(0.5, "linear", Pulse::kEndless, "opacity", Value(1.0), Value(0.5));
            bar.pulse->startPulse(element);
        } else if (!wanted && bar.pulse) {
            bar.pulse->cancel(true, true);
            bar.pulse->resetElement();
            bar.pulse.reset();
            // The pulse may have stopped between 1.0 and 0.5, so full opacity is set again.
            element->SetProperty("opacity", "1.0");
        }
    }
}

} // namespace veldrane
