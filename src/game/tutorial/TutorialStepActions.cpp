#include "game/tutorial/TutorialStepActions.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/PageView.h"
#include "game/app/StartupProgress.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/diagnostics/BIClientController.h"
#include "game/hud/GameAppDelegate.h"
#include "game/scene/HudScene.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/NarrativeEpisode.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/UlvTutorial.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane::TutorialStepActions {
namespace {

using ErrorCode = TutorialManager::ErrorCode;

TutorialManager& manager() {
    return TutorialManager::getInstance();
}

std::string part(const std::vector<std::string>& parts, std::size_t index) {
    return index < parts.size() ? parts[index] : std::string();
}

double number(const std::vector<std::string>& parts, std::size_t index, double fallback = 0) {
    return Value(part(parts, index)).number(fallback);
}

void tutorialError(std::string_view message) {
    manager().showError(message, ErrorCode::TUTORIAL_SLICE_ERROR);
}

/// The timer bar and the resource bar, so that a step can point into them; a scene that keeps a heads-up display of
/// its own without them, such as the dungeon, gets neither over it.
void showAuxiliaryDocuments() {
    const auto* flags = dynamic_cast<const HudFlags*>(SceneManager::GetInstance().getActiveScene().get());
    if (!flags || flags->showTimers)
        g_appDelegate().setVisible(HudPiece::Timers, true);
    if (!flags || flags->showResBar)
        g_appDelegate().setVisible(HudPiece::ResBar, true);
}

void elementWait(const std::string& id, const std::string& location, bool hideSpinner = false) {
    TutorialManager::NotifyScenes(true);
    manager().setLock(true);
    manager().linkCallbackChainToElement(id, location, true, {}, hideSpinner);
}

void cameraHighlight(int slot, double speed, double zoom) {
    const Ref<SceneBase> scene = TutorialStep::ForceCityScene();
    TutorialManager::NotifyScenes(true);
    const auto arrived = [] { TutorialStep::AdvanceSliceCallback(); };
    if (auto* control = dynamic_cast<ITargetControl*>(scene.get())) {
        if (!control->highlightTarget(slot, {}, speed, zoom != 1.0, arrived)) {
            tutorialError("Cannot find building slot");
            return;
        }
    } else if (auto* city = dynamic_cast<MapScene*>(scene.get())) {
        city->setTutorial(true);
        city->highlightBuilding(slot, arrived, std::max(0.0, speed));
    }
    manager().setLock(true);
    manager().pushMessageRML();
    manager().setSkippableButton(false);
}

void highlightBuilding(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 2);
    cameraHighlight(static_cast<int>(number(parts, 0)), number(parts, 1), number(parts, 2, 1.0));
}

void highlightBuildingByUID(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 1);
    const Ref<TutorialSlice> slice = manager().currentSlice;
    const std::string uid = slice && slice->dynamicUID ? *slice->dynamicUID : part(parts, 0);
    const Ref<City> city = City::current();
    if (!city)
        return;
    const HighestBuilding building = city->getHighestLevelBuildingWithUID(uid);
    if (!building.building)
        return;
    const int slot = slice && slice->dynamicSlot ? *slice->dynamicSlot : building.building->slot();
    cameraHighlight(slot, number(parts, 1), 1.0);
}

void highlightBuildingAutoSlot(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 2);
    const Ref<MapScene> city = CitySceneContext::current();
    if (!city)
        return;
    const std::optional<int> slot = city->getavailableSlotBySlotLocation(part(parts, 0));
    if (!slot) {
        log::info("Tutorial: There is no available slot to build type %s!", part(parts, 0));
        return;
    }
    cameraHighlight(*slot, number(parts, 1), number(parts, 2, 1.0));
}

void highlightUnlockablePlotAuto(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 2);
    if (const std::optional<int> slot = BuildingSlot::GetFirstUnlockableSlot(part(parts, 0)))
        cameraHighlight(*slot, number(parts, 1), number(parts, 2, 1.0));
}

/// A row of a list that builds its rows as they come into view exists only once the list has been scrolled to it: the
/// documents that can scroll to an element are asked to, and `then` runs once the element is there, or when it has not
/// come within the time an element search allows.
void bringIntoView(const std::string& id, std::function<void()> then) {
    if (id.empty() || TutorialHighlighter::SearchAllLocations(id))
        return then();
    for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments()) {
        if (document && !document->IsUnloaded() && hasScript(document, "scrollToElement"_k))
            callScript(document, "scrollToElement"_k, id);
    }
    constexpr double kTick = 0.1;
    constexpr int kMostTicks = 50;
    struct Wait {
        Ref<ZRTimer> timer;
        int ticks = 0;
    };
    auto wait = std::make_shared<Wait>();
    wait->timer = make<ZRTimer>(kTick, true, [wait, id, then = std::move(then)] {
        if (!TutorialHighlighter::SearchAllLocations(id) && ++wait->ticks < kMostTicks)
            return;
        // Cancelling releases this very callback, and with it what it holds.
        const std::function<void()> next = then;
        if (const Ref<ZRTimer> ending = std::exchange(wait->timer, nullptr))
            ending->cancel();
        next();
    });
}

void highlightItem(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 1);
    showAuxiliaryDocuments();
    manager().setLock(true);
    // The item's row may lie below the fold of its list, not built yet: the list comes to it before the step looks.
    const Weak<TutorialStep> own = manager().currentStep;
    bringIntoView(part(parts, 0), [own, parts] {
        if (const Ref<TutorialStep> step = own.lock(); !step || step != manager().currentStep)
            return;
        manager().setMessageTimer(number(parts, 1));
        manager().pushMessageRML();
        manager().setHighlightElementById(part(parts, 0));
        manager().presentation().showHighlightElement();
    });
}

void waitForUIClick(const std::string& params) {
    if (params.empty())
        return tutorialError("Invalid data for waitForUIClick");
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 1);
    if (manager().isFullScreenClickable())
        manager().resetDisableDefaultFullScreenClickable();
    elementWait(part(parts, 0), "all", part(parts, 1) != "0");
}

void autoClick(const std::string& params) {
    manager().signalBeginStep();
    const std::string id(strings::trim(params));
    if (id.empty())
        return tutorialError("Invalid data for auto_click_ui");
    TutorialManager::NotifyScenes(true);
    manager().linkCallbackChainToElement(id, "include_hidden", false, [](const Ref<rml::Element>& element) {
        try {
            if (const Ref<rml::Element> flicker = element->GetElementById("__flicker__");
                flicker && flicker->GetTagName() == "span")
                flicker->Click();
            else
                element->Click();
        } catch (const std::exception& error) {
            log::warning("auto_click_ui error: %s", error.what());
        }
        manager().executeUIChainCallback();
    });
}

void waitForUIClickWithCount(const std::string& params) {
    if (params.empty())
        return tutorialError("Invalid data for waitForUIClick");
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 1);
    manager().setTutorialCountValue(Value(part(parts, 1)).optionalNumber());
    elementWait(part(parts, 0), "");
}

void waitForTimerUIClick(const std::string& params) {
    const std::string id(strings::trim(params));
    UserActions::GetInstance().action_log("Executing waitForTimerBarClick: %s", id);
    TutorialManager::NotifyScenes(true);
    showAuxiliaryDocuments();
    manager().setLock(true);
    manager().linkCallbackChainToElement(id, "", true);
    manager().setOnSpeedUpComplete(true);
}

/// With no work under way there is no timer to show: the step goes by, and since the player has been shown nothing it
/// is told to the server as skipped, not as taught.
void waitForBuilding(const std::string&) {
    const Ref<City> city = City::current();
    const Ref<SyncedBuilding> building =
        city ? city->getBuildingInProgressBy(City::BuildingTime::Starts, false) : nullptr;
    if (!building || !building->ends() || *building->ends() <= serverTime()) {
        manager().unlockAndAdvanceSlice(false, std::nullopt, nullptr, true);
        return;
    }
    // The bar names its buttons by their place in it, so the building's own is looked up by its timer.
    const std::string button =
        TutorialGetElementHelper::GetTimerButtonIdByKey(CityTimerConstant::type::BUILD, building->key());
    if (button.empty()) {
        log::warning("Tutorial: the timer bar shows no timer for the building in slot %d", building->slot());
        manager().unlockAndAdvanceSlice(false, std::nullopt, nullptr, true);
        return;
    }
    waitForTimerUIClick(button);
}

void waitForBuildingAutoSlot(const std::string& params) {
    const Ref<MapScene> city = CitySceneContext::current();
    if (!city)
        return;
    if (city->getConstructingBuildingSlotId())
        waitForBuilding(params);
    else
        log::info("Tutorial: cannot find building in construction currently!!");
}

void waitForBuildingSynchronized(const std::string&) {
    if (!CitySceneContext::current())
        return;
    TutorialManager::NotifyScenes(true);
    manager().setLock(true);
    manager().startWaitBuildingSynchronized();
    manager().pushMessageRML();
}

/// Where the slider's climb ends, and how far it goes a tick, from its range as it stands.
struct SliderClimb {
    double goal = 0;
    double perTick = 0;
};

SliderClimb sliderClimb(const Ref<rml::Element>& slider, double percent, double duration) {
    const double low = Value(slider->GetAttribute("min")).integer();
    const double high = Value(slider->GetAttribute("max")).integer();
    const double goal = (high - low) * percent / 100 + low;
    // A duration of 0 finishes at the first tick, in place of a division by nothing.
    return {goal, duration > 0 ? (high - low) * percent / 100 / (duration * 15) : goal};
}

void animateSliderbarToValue(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 2);
    manager().pushMessageRML();
    const auto found = TutorialHighlighter::SearchAllLocations(part(parts, 0));
    if (!found)
        return tutorialError("Invalid data for animateSliderbarToValue");
    const Ref<rml::Element> slider = found->element;
    const double percent = number(parts, 1);
    const double duration = number(parts, 2);
    const bool tablet = DeviceConfig::isTablet();
    const double focus = percent / (tablet ? 113 : 118) + (tablet ? 0.06 : 0.076);
    TutorialHighlighter::SetupArrow(manager().presentation().currentPopupDoc, manager().currentStep,
                                    slider->GetRenderedBounds(), manager().arrow_str, PointF{focus, 0.5});
    // The range is read at each tick, since a page that has just opened may set it after the step began, and the climb
    // starts from wherever the slider stands at its first tick, which may be above the goal when the page has already
    // put it at the most; the slider's page may round what it is told, so the climb keeps its own count rather than
    // reading it back.
    struct Climb {
        double elapsed = 0;
        std::optional<double> level;
    };
    auto climb = std::make_shared<Climb>();
    auto timer = std::make_shared<Ref<platform::ZRTimer>>();
    const Ref<TutorialStep> step = manager().currentStep;
    *timer = make<platform::ZRTimer>(
        1.0 / 15, true, [weak = Weak<rml::Element>(slider), climb, timer, percent, duration, step] {
            const Ref<rml::Element> element = weak.lock();
            if (!element || manager().currentStep != step) {
                (*timer)->cancel();
                return;
            }
            climb->elapsed += 1.0 / 15;
            const SliderClimb range = sliderClimb(element, percent, duration);
            const double level = climb->level.value_or(Value(element->GetAttribute("value")).number());
            if (level != range.goal) {
                // As a drag of the slider does, so that its page counts what the slider shows.
                const double stride = range.perTick > 0 ? range.perTick : std::abs(range.goal - level);
                climb->level =
                    level < range.goal ? std::min(range.goal, level + stride) : std::max(range.goal, level - stride);
                const std::string shown = Value(*climb->level).toString();
                element->SetAttribute("value", shown);
                element->DispatchEvent("change", {{"value", shown}});
            } else if (climb->elapsed >= duration) {
                (*timer)->cancel();
                manager().advanceStep();
            }
        });
}

void showContextualSale(const std::string& params) {
    manager().signalBeginStep();
    const std::string page(strings::trim(params));
    make<platform::ZRTimer>(
        1, [page] { PromotionController::showContextualSale(page, BIClientController::kReferrerTutorialAction); });
    manager().advanceSlice();
}

void giveFreeAllianceHelp(const std::string&) {
    manager().signalBeginStep();
    const Ref<TutorialSlice> slice = manager().currentSlice;
    const Ref<TutorialStep> step = manager().currentStep;
    if (slice && step) {
        for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers()) {
            const auto* helpable = dynamic_cast<const HelpableCityTimerBase*>(timer.get());
            if (!helpable || !helpable->help_type || !helpable->help_item_id)
                continue;
            NetController::GetInstance().netRequest({.controller = "tutorial",
                                                     .action = "free_alliance_help",
                                                     .params = {{"slice_id", slice->slice_id()},
                                                                {"step_id", step->step_id()},
                                                                {"step_index", manager().currentStepIndex},
                                                                {"item_id", helpable->help_item_id},
                                                                {"help_type", helpable->help_type}},
                                                     ._noqueue = true});
            break;
        }
    }
    manager().advanceSlice();
}

/// The sound is the whole step: the slice goes on at once, where a step that waited would leave the player nothing
/// to tap.
void playAudioEvent(const std::string& params) {
    manager().signalBeginStep();
    NonGenericSoundsMapping::HandleMapping(strings::trim(params));
    manager().advanceSlice();
}

void prepopulated(const std::string&) {
    TutorialStep::PrepopulateCallback();
}

/// The arguments of a sequence: a JSON list after its name, or nothing.
ScriptValues scriptArguments(std::string_view text) {
    const std::string_view trimmed = strings::trim(text);
    const std::optional<Value> decoded = trimmed.empty() ? std::nullopt : json::decode(trimmed);
    ScriptValues arguments;
    if (decoded && decoded->isTable()) {
        for (const Value& item : decoded->items())
            arguments.push_back(item);
    }
    return arguments;
}

void sliceScript(const std::string& params) {
    const auto [name, rest] = TutorialStep::SplitScript(params);
    // Only the client's own sequences run, compiled or in its content; the server names one, and no text of its own
    // is run.
    std::optional<TutorialScript::Body> script = TutorialScriptLoader::GetScript(name);
    if (!script) {
        tutorial_print("script <%s> could not be loaded.\nPlease make sure the script exists or it compiles properly",
                       name);
        manager().advanceSlice();
        return;
    }
    const Ref<TutorialStep>& step = manager().currentStep;
    TutorialScript::Run(TutorialScript::Kind::Slice,
                        {.slice = manager().currentSlice,
                         .step_id = step ? step->step_id().value_or(0) : 0,
                         .script = std::move(*script)},
                        scriptArguments(rest));
}

void worldSceneClick(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 4);
    const std::string type = part(parts, 0);
    const std::string targetKey = part(parts, 1);
    if (type.empty() || targetKey.empty()) {
        tutorial_print("WorldSceneClick step was missing information. Skipping and advancing...");
        manager().advanceSlice();
        return;
    }
    const bool force = number(parts, 3) > 0;
    const std::string range = part(parts, 2);
    UlvTutorial::WaitForSceneClick(
        Value{{"target", targetKey}, {"type", type}, {"range", range.empty() ? Value() : Value(range)}},
        force ? "Field" : "");
}

void waitForSceneClick(const std::string& params) {
    const std::vector<std::string> parts = TutorialUtils::SplitParams(params, 2);
    UlvTutorial::WaitForSceneClick(Value(part(parts, 0)), part(parts, 1));
}

void video(const std::string& params) {
    AppStartupManager::AddFinishUpdateKey("video_tutorial");
    // The film's end moves on from its own step only: a film that ends after the lesson has gone past it (a second
    // copy of it, say) would otherwise close the box of a later step.
    const Weak<TutorialStep> own = manager().currentStep;
    PageView::PlayModalVideo(
        params,
        [own](bool skipped) {
            if (const Ref<TutorialStep> step = own.lock(); step && step == manager().currentStep)
                manager().advanceSlice(false, std::nullopt, skipped);
        },
        [] { AppStartupManager::TryFinishUpdate("video_tutorial"); });
}

void narrativeEpisode(const std::string& params) {
    // As with a film, the card moves on from its own step only: one closed after the lesson has gone past it (moved on
    // by the stuck player's recovery, or ended) would otherwise carry a later step, or another lesson, along with it.
    const Weak<TutorialStep> own = manager().currentStep;
    NarrativeEpisode::Show(std::string(strings::trim(params)), [own](bool skipped) {
        if (const Ref<TutorialStep> step = own.lock(); step && step == manager().currentStep)
            manager().advanceSlice(false, std::nullopt, skipped);
    });
}

} // namespace

void Register() {
    const std::pair<const char*, TutorialStep::Action> actions[] = {
        {"highlightBuilding", highlightBuilding},
        {"highlightBuildingByUID", highlightBuildingByUID},
        {"highlightBuildingAutoSlot", highlightBuildingAutoSlot},
        {"highlightUnlockablePlotAuto", highlightUnlockablePlotAuto},
        {"highlightItem", highlightItem},
        {"waitForUIClick", waitForUIClick},
        {"autoClick", autoClick},
        {"waitForUIClickWithCount", waitForUIClickWithCount},
        {"waitForTopBarClick",
         [](const std::string& params) { elementWait(std::string(strings::trim(params)), "top"); }},
        {"waitForBotBarClick",
         [](const std::string& params) { elementWait(part(TutorialUtils::SplitParams(params, 1), 0), "bot"); }},
        {"waitForTimerUIClick", waitForTimerUIClick},
        {"waitForOverlayClick",
         [](const std::string& params) { elementWait(std::string(strings::trim(params)), "overlay"); }},
        {"waitForUIClickArgs",
         [](const std::string& params) {
             if (params.empty())
                 return tutorialError("Invalid data for waitForUIClickArgs");
             elementWait(part(TutorialUtils::SplitParams(params, 1), 0), "");
         }},
        {"waitForBuilding", waitForBuilding},
        {"waitForBuildingAutoSlot", waitForBuildingAutoSlot},
        {"waitForBuildingSynchronized", waitForBuildingSynchronized},
        {"prepopulateBuildings", [](const std::string&) { manager().pushMessageRML(); }},
        {"prepopulateItems", [](const std::string&) { manager().pushMessageRML(); }},
        {"prepopulateResources", [](const std::string&) { manager().pushMessageRML(); }},
        {"prepopulateUnits", [](const std::string&) { manager().pushMessageRML(); }},
        {"prepopulateGold", [](const std::string&) { manager().pushMessageRML(); }},
        {"animateSliderbarToValue", animateSliderbarToValue},
        {"showContextualSale", showContextualSale},
        {"giveFreeAllianceHelp", giveFreeAllianceHelp},
        {"playAudioEvent", playAudioEvent},
        // The deployment's own.
        {"SliceScript", sliceScript},
        {"prepopulatePairs", prepopulated},
        {"prepopulateEventPoints", prepopulated},
        {"WorldSceneClick", worldSceneClick},
        {"waitForSceneClick", waitForSceneClick},
        {"video", video},
        {"NarrativeEpisode", narrativeEpisode},
    };
    for (const auto& [name, action] : actions)
        TutorialStep::AddAction(name, action);
}

} // namespace veldrane::TutorialStepActions
