/*
 * Draws the timer bar and handles its clicks. A refresh takes the enabled entries from
 * CityTimerManager, rebuilds the rows only when that list differs from the one shown, and then
 * fills in texts, times and buttons in place. It runs on changes that the manager announces, when
 * the document shows, and once a second while it is shown. A click goes through press(), which
 * holds the button as busy until the timer's answer settles. Calls from outside to update the idle
 * bar or mark entries reach the bar through GameAppDelegate and do nothing while there is none.
 */
#include "game/city/timers/Timer.h"

#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/timers/BrtUtil.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/CityTimerVariant.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/marches/maths/MarchTypes.h"
#include "game/scene/HudScene.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <set>

namespace veldrane::Timer {

static_assert(CityTimerConstant::type::DIG == WorldMapArmyGlobals::type::DIGGING,
              "a dig's timer is named after its march");

namespace {

constexpr double kSecondsPerText = 3;

std::string_view typeOf(Kind kind) {
    return kind == Kind::BuildingTimer ? CityTimerConstant::type::BUILD : CityTimerConstant::type::TILEEXPANSION;
}

/// The build buttons lead to what a quest recommends, and would do nothing without one.
bool explainIfNothingToBuild() {
    if (BrtUtil::GetNextRecommendedBuilding())
        return false;
    Toasts::pushToastWithOptions({.unlocalized_title = "timer_build_hint_title",
                                  .content = "timer_build_hint",
                                  .image_name = "build_icon.png",
                                  .ignoreMultiple = true});
    return true;
}

/// One row for each entry, or, when folded, one small button for each queue.
class TimerBar final : public DocumentController {
public:
    void refresh() {
        if (auto timers = CityTimerManager::GetEnabledSortedTimers(); timers != _timers)
            rebuild(std::move(timers));
        for (std::size_t index = 0; index < _timers.size(); ++index)
            fill(index);
        updateIdleBar();
    }

    void updateIdleBar() {
        setVisible("idle_bar", _folded && HudFlags::OfActiveScene().showCityTimerIdleBar);
        for (const BrtUtil::Queue& queue : BrtUtil::timer_map()) {
            // Placeholders aren't counted, so one running timer in a queue with room for two reads
            // 1/2.
            const int busy = CityTimerManager::GetTimersCountByType(queue.kindName);
            within(queue.button).setText("count", fmt::format("{}/{}", busy, queue.get_max()));
            setClass(queue.button, "locked", !queue.requirements_met());
        }
    }

    void setProcessing(std::string_view type, const std::vector<std::string>& keys) {
        _processing[type] = {keys.begin(), keys.end()};
        refresh();
    }

private:
    void onLoad() override {
        publish("trapButtonClicked", [this] { toggleFold(); });
        publish("getAnyTimerButtonId", [this](const Value& filter) { return getAnyTimerButtonId(filter); });
        // Looks up trapButtonClicked in the document's scope, so it comes after the publishing
        // above.
        CityTimerVariant::onLoad(document());
        CityTimerVariant::addSyncedCityUnitListener();
        // The handler keeps the address of the queue, so timer_map() has to return entries that
        // outlive the document.
        for (const BrtUtil::Queue& queue : BrtUtil::timer_map())
            onClick(queue.button, [this, &queue] { pressQueue(queue); });

        CityTimerManager::Init();
        own(CityTimerManager::AddListener([this](const std::string& key, const Ref<CityTimerBase>& timer) {
            // The listener isn't told the kind of timer, so the key is released under each type.
            for (auto& [type, keys] : _processing)
                keys.erase(key);
            // Has to come before refresh(), while _timers still holds the row of the timer that
            // ended.
            if (!timer)
                tellTutorialIfRunOut(key);
            refresh();
        }));
        on({}, "show", [this] { refresh(); });
        every(1, [this] {
            if (document().IsShown())
                refresh();
        });
    }

    void onUnload() override { CityTimerVariant::removeSyncedCityUnitListener(); }

    static std::string buttonId(std::size_t index) { return fmt::format("timer_button_{}", index + 1); }

    /// A tutorial step that waits for a tap on the button of a timer that ran out by itself goes on without it.
    void tellTutorialIfRunOut(const std::string& key) const {
        for (std::size_t index = 0; index < _timers.size(); ++index) {
            const CityTimerBase& ended = *_timers[index];
            // An end time that is still ahead means that the timer went away early, for instance
            // by a cancel, and then the tutorial isn't told.
            if (ended.key == key && ended.data && ended.end_time > 0 && ended.end_time <= serverTime())
                return TutorialManager::GetInstance().onSpeedupComplete(buttonId(index));
        }
    }
    Subtree row(std::size_t index) const { return within(fmt::format("timer_{}", index + 1)); }

    void rebuild(CityTimerManager::TimerList timers) {
        _timers = std::move(timers);
        removeChildren("timers");
        for (std::size_t index = 0; index < _timers.size(); ++index) {
            const Ref<CityTimerBase> timer = _timers[index];
            const Subtree entry = appendComponent("timers", "timer_entry");
            entry.root()->SetId(fmt::format("timer_{}", index + 1));
            entry.setClass({}, "idle", bool(timer.as<FakeCityTimer>()));
            entry.setImage("timer_icon", timer->icon);
            entry.onClick("timer_cancel", [timer] { timer->cancel(); });
            entry.onClick("timer_button", [this, timer, index] { press(timer, find(buttonId(index))); });
            // The label is the larger target, and it does what the entry's button does.
            entry.onClick("timer_label", [this, timer, index] {
                // fill() disables the button but not the label, so the label has to check for
                // itself.
                if (canPress(*timer))
                    press(timer, find(buttonId(index)));
            });
            // Renames the button last, because the click handler above is attached by the name
            // timer_button. From here on it is found by its place in the bar, as timer_button_1
            // for index 0.
            entry.setAttribute("timer_button", "id", buttonId(index));
        }
    }

    void fill(std::size_t index) {
        const CityTimerBase& timer = *_timers[index];
        const Subtree entry = row(index);
        const double now = serverTime();
        if (const std::size_t texts = timer.timer_texts.size(); texts > 0) {
            // Each text stays for three seconds. With two texts, 7 seconds after the start, 7 / 3
            // gives turn 2, and 2 % 2 shows the first text again. A start that is still ahead
            // counts as 0 seconds.
            const auto turn = static_cast<std::size_t>(toInt(std::max(0.0, now - timer.start_time) / kSecondsPerText));
            entry.setMarkup("timer_text", timer.timer_texts[turn % texts].toMarkup());
        }
        // Rounds up, so 0.4 seconds left still show as 1, while an end in the past shows as 0.
        entry.setText("timer_left", NumberFormatter::formatTimer(std::ceil(std::max(0.0, timer.end_time - now))));
        entry.setAttribute("timer_progress", "starts", timer.start_time);
        entry.setAttribute("timer_progress", "ends", timer.end_time);

        const CityTimerBase::ButtonInfo button = timer.getButtonInfo();
        entry.setAttribute(buttonId(index), "class", "button timer_button " + button.style);
        entry.setEnabled(buttonId(index), canPress(timer));
        entry.setImage("timer_button_icon", button.icon);
        entry.setVisible("timer_button_text", !button.text.empty());
        if (!button.text.empty())
            entry.setLocalizedText("timer_button_text", button.text);
    }

    bool canPress(const CityTimerBase& timer) const { return timer.getButtonInfo().enabled && !isBusy(timer); }

    // An entry is busy for either of two reasons: a click on it still waits for its answer, or
    // showProcessing() has marked its key.
    bool isBusy(const CityTimerBase& timer) const {
        const auto keys = _processing.find(timer.type());
        return _awaited.contains(&timer) || (keys != _processing.end() && keys->second.contains(timer.key));
    }

    void press(Ref<CityTimerBase> timer, const Ref<rml::Element>& button) {
        const auto fake = timer.as<FakeCityTimer>();
        // A locked build placeholder skips the hint, because its click leads to the unlock and
        // needs no recommended building.
        if (fake && fake->getCategory() == FakeCityTimer::BUILD && !fake->isLocked() && explainIfNothingToBuild())
            return;
        const auto outcome = timer->clickHandler(button);
        if (!outcome)
            return;

        _awaited.insert(timer.get());
        // The callback holds a Ref to the timer, so the raw pointer in _awaited can't come to
        // stand for another timer while the wait lasts.
        const auto release = guard([this, timer] {
            _awaited.erase(timer.get());
            refresh();
        });
        outcome->whenSettled(release, [release](const Value&) { release(); });
        // Shows the button as disabled at once instead of at the next tick.
        refresh();
    }

    void pressQueue(const BrtUtil::Queue& queue) {
        if (queue.kindName == FakeCityTimer::BUILD) {
            // At 2/2 the press goes straight on to GotoNextBuilding(). At 1/2 it first looks for a
            // recommended building, and without one only the hint appears.
            if (CityTimerManager::GetTimersCountByType(queue.kindName) >= queue.get_max() || !explainIfNothingToBuild())
                BrtUtil::GotoNextBuilding();
            return;
        }
        for (const Ref<CityTimerBase>& timer : _timers) {
            // Presses the first placeholder of the kind. press() may rebuild _timers, so the loop
            // has to end with it.
            if (const auto fake = timer.as<FakeCityTimer>(); fake && fake->getCategory() == queue.kindName)
                return press(timer, find(queue.button));
        }
        // No placeholder of this kind is in the bar. The idle bar shows only while folded, so a
        // press there unfolds the rows.
        toggleFold();
    }

    void toggleFold() {
        _folded = !_folded;
        setVisible("timers", !_folded);
        setClass("trap_button", "folded", _folded);
        updateIdleBar();
    }

    std::string getAnyTimerButtonId(const Value& filter) const {
        for (std::size_t index = 0; index < _timers.size(); ++index) {
            const CityTimerBase& timer = *_timers[index];
            const bool isHelp = timer.canHelp() && timer.getButtonInfo().style == "gold_btn";
            // Placeholders are made without data, so they never match. The first match in the
            // bar's order wins, and an empty id means that there was none.
            if (timer.data &&
                filter(Value{{"type", timer.type()}, {"help", isHelp}, {"key", timer.key}, {"data", timer.data}}))
                return buttonId(index);
        }
        return {};
    }

    CityTimerManager::TimerList _timers;
    /// Keys by timer type.
    std::map<std::string_view, std::set<std::string>> _processing;
    std::set<const CityTimerBase*> _awaited;
    bool _folded = false;
};

/// Empty until the display is up.
Ref<TimerBar> bar() {
    auto* hud = Runtime::find<GameAppDelegate>();
    return hud ? DocumentController::Of<TimerBar>(hud->timerDoc()) : nullptr;
}

} // namespace

void Register() {
    Documents::Register<TimerBar>(kDocument);
}

void showDocument() {
    HudHooks::GetInstance().setVisible(HudPiece::Timers, true);
}

void hideDocument() {
    HudHooks::GetInstance().setVisible(HudPiece::Timers, false);
}

void updateIdleBar() {
    if (const auto timerBar = bar())
        timerBar->updateIdleBar();
}

// Replaces all keys of the type that were marked before. Without a bar the marking is dropped, not
// kept for later.
void showProcessing(Kind kind, const std::vector<std::string>& keys) {
    if (const auto timerBar = bar())
        timerBar->setProcessing(typeOf(kind), keys);
}

// An empty list clears every key of the type, not just those of the last call.
void hideProcessing(Kind kind) {
    showProcessing(kind, {});
}

} // namespace veldrane::Timer
