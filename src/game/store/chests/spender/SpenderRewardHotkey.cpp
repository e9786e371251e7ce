/*
 * Keeps an icon on screen that shows a spender chest as locked or unlocked, with a countdown while
 * its schedule runs, and opens the spender hub on a click. Record and schedule changes lead to
 * onScheduleAndChestUpdate, which picks the chest and passes its theme to showIcon. Visibility
 * takes two steps: setVisible only records the wish in _visible, after the feature and new player
 * checks, and update then brings the document in line with it. A setVisible call therefore has to
 * be followed by update.
 */
#include "game/store/chests/SpenderRewardHotkey.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/tables/Binding.h"
#include "game/store/PromotionController.h"
#include "game/store/chests/EmpireSpenderChest.h"
#include "game/store/chests/SpenderStreak.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

namespace veldrane {

void SpenderRewardHotkey::init() {
    ensureDocument();
    _listeners += ChestSpenderSchedule::_addClassListener([this] { onScheduleAndChestUpdate(); });
    _listeners += EmpireSpenderChest::_addClassListener([this] { onScheduleAndChestUpdate(); });
    _listeners += SpenderStreak::_addClassListener([this] { onScheduleAndChestUpdate(); });
    _listeners += ZRNotificationCenter::GetInstance().addObserver(ChestSpenderSchedule::kStatusChangeNotification,
                                                                  [this] { onScheduleAndChestUpdate(); });
    // Records synced before the first use would otherwise leave the icon hidden until some later change.
    onScheduleAndChestUpdate();
}

bool SpenderRewardHotkey::ensureDocument() {
    // An unloaded document is loaded again. The binding and _docVisible belong to one document, so
    // they start afresh with it.
    if (_doc && !_doc->IsUnloaded())
        return true;
    _doc = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
    if (!_doc)
        return false;
    _doc->SetPersistent(true);
    _doc->PushToBack();
    _doc->Hide();
    _docVisible = false;
    _bind = make<Binding>(*_doc);
    return true;
}

void SpenderRewardHotkey::showIcon(const StaticData* theme, bool unlocked, const Ref<ChestSpenderSchedule>& schedule) {
    if (!ensureDocument())
        return;
    Value image{{"@anim-speed", "16"}, {"@anim-loop", "true"}};
    const std::string unlockedArt = theme ? theme->text("unlocked_animation"_k) : std::string();
    const std::string lockedArt = theme ? theme->text("locked_animation"_k) : std::string();
    // An unlocked chest without unlocked art falls back to the locked art, and with neither the
    // image gets no source.
    if (unlocked && !unlockedArt.empty())
        image.set("@src"_k, unlockedArt);
    else if (!lockedArt.empty())
        image.set("@src"_k, lockedArt);

    Value container{{"image", image}, {"@class", "-hidden"}};
    if (schedule) {
        // The countdown is measured in server time, and when it runs out the icon hides itself
        // without waiting for a record change.
        const double left = EmpireSpenderChest::GetEndTs(schedule->id()) - serverTime();
        container.set(
            "timer"_k,
            Value{{"@class", "-hidden"},
                  {"timer_count", Value{{"!PlainTimer", Value{{"timeout", left}, {"onend", Value::function([this] {
                                                                                      setVisible(false);
                                                                                      update();
                                                                                  })}}}}}});
    } else {
        container.set("timer"_k, Value{{"@class", "+hidden"}});
    }
    _bind->bindId("hotkey_container", container);
    if (const Ref<rml::Element> element = _doc->GetElementById("hotkey_container"))
        element->BindEvent("click", [this](rml::Event&) { showChestPopup(); });
    setVisible(true);
    update();
}

void SpenderRewardHotkey::onScheduleAndChestUpdate() {
    // An unlocked chest whose schedule has expired comes before an available one. It is passed
    // without a schedule, because there is no time left to count.
    if (const Ref<EmpireSpenderChest> unlocked = EmpireSpenderChest::GetFirstUnlocked();
        unlocked && EmpireSpenderChest::HasExpired(unlocked->schedule_id()) &&
        EmpireSpenderChest::IsChestUnlocked(unlocked->schedule_id())) {
        showIcon(EmpireSpenderChest::GetTheme(unlocked->schedule_id()), true, nullptr);
        return;
    }
    const Ref<EmpireSpenderChest> available = EmpireSpenderChest::GetFirstAvailable();
    if (!available) {
        setVisible(false);
        update();
        return;
    }
    const int scheduleId = available->schedule_id();
    const Ref<ChestSpenderSchedule> schedule = ChestSpenderSchedule::GetRunningScheduleById(scheduleId);
    // While the chests still need a sync, the schedule supplies the theme and the icon is drawn as
    // locked.
    if (EmpireSpenderChest::NeedsSynch())
        showIcon(ChestSpenderSchedule::GetTheme(scheduleId), false, schedule);
    else
        showIcon(EmpireSpenderChest::GetTheme(scheduleId), EmpireSpenderChest::IsChestUnlocked(scheduleId), schedule);
}

void SpenderRewardHotkey::showChestPopup() {
    // Further clicks are dropped while a request is out, so one reply opens one hub.
    if (_synching)
        return;
    _synching = true;
    EmpireSpenderChest::RequestNewSynch(guard([this] {
        _synching = false;
        pushDocument("spender_hub.rml");
        if (GameFeatureProvince::isActive("SpenderChestSaleFeature"))
            PromotionController::tryShowSaleBeforeChest();
    }));
}

void SpenderRewardHotkey::setVisible(bool visible) {
    if (GameFeatureProvince::isActive("SpenderHubDisabledFeature")) {
        _visible = false;
        return;
    }
    const double period = SheetConstants::GetNumber("USER", "HIDE_SPENDER_CHEST_DURATION_FOR_NEW_USER",
                                                    kDefaultInvisibleDurationForNewUser);
    const Ref<User> user = User::current();
    // With an install time of 1000 and a period of 600 the icon may show from 1600, so at 1200 a
    // timer of 400 is started. Without a user the install time counts as 0.
    const double shownFrom = (user ? user->install_ts() : 0) + period;
    const double now = serverTime();
    if (now < shownFrom) {
        _visible = false;
        // A new timer takes the place of an earlier one. When it fires the chest is chosen again
        // from the start, since the visibility asked for now may be out of date by then.
        _newPlayerTimer = make<ZRTimer>(shownFrom - now, guard([this] {
                                            _newPlayerTimer = {};
                                            onScheduleAndChestUpdate();
                                        }));
        return;
    }
    _visible = visible;
}

void SpenderRewardHotkey::update() {
    if (!ensureDocument())
        return;
    // _docVisible mirrors the last Show or Hide, so repeated updates do not show or hide the
    // document twice.
    if (_topLevelVisibility && _visible) {
        if (!_docVisible) {
            _doc->Show(rml::FocusStyle::None);
            _docVisible = true;
        }
    } else if (_docVisible) {
        _doc->Hide();
        _docVisible = false;
    }
    _doc->SetClassNames(GameSettings::GetOptions()["recommend_quest_bar"_k].number() == 1 ? "quest_on" : "quest_off");
}

void SpenderRewardHotkey::setTopLevelVisibility(bool visible) {
    // The tutorial is checked here and not in update, so its state counts as of this call.
    _topLevelVisibility = visible && !TutorialHooks::GetInstance().isActive();
    update();
}

} // namespace veldrane
