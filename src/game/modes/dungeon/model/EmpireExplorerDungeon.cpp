/*
 * Steers the player's dungeon run from the client: choosing abilities, entering, resuming,
 * leaving, and clearing a treasure item left unused. Entry goes from the requirement check through
 * a server request to _pendingEnterData and waits there until the hero record exists; a timer then
 * hands the reply to the scene starter. Resuming loads its scene without testing for that record.
 * Start and finish calls bracket the requests to enter, resume and leave, so each reply path has
 * to reach a finish call. Applied record updates also trigger the item check and a change
 * notification.
 */
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/research/Research.h"
#include "platform/app/ZRNotificationCenter.h"

#include <utility>

namespace veldrane {
namespace {

constexpr std::string_view kSceneName = "Dungeon";
constexpr double kHeroWait = 0.01;
constexpr int kPendingItemAttempts = 5;
constexpr double kPendingItemPause = 30;

struct SceneStarterState {
    EmpireExplorerDungeon::SceneStarter starter;
};

bool inSpecialEvent() {
    const Ref<City> city = City::current();
    return city && city->inSpecialEvent(true);
}

std::string joinIds(const std::vector<int>& ids) {
    std::string text;
    for (const int id : ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    return text;
}

} // namespace

// Must run before a dungeon is entered; without a starter finishEnterSceneLoad logs an error and
// starts nothing.
void EmpireExplorerDungeon::setSceneStarter(SceneStarter starter) {
    Runtime::get<SceneStarterState>().starter = std::move(starter);
}

bool EmpireExplorerDungeon::_update(const Delta& what) {
    // A new run drops the old run's hero before anything else of the answer is applied.
    const Value incoming = what.field("cur_dungeon_id"_k);
    // The id has to be compared before the base update overwrites it. An update that carries no
    // id, or the same one, keeps the hero.
    if (incoming.isPresent() && incoming.integer64() != getDungeonId() && DungeonHero::current())
        DungeonHero::_clearClass();
    if (!SyncedData::_update(what))
        return false;
    checkUnusedItem();
    dungeonChanged();
    return true;
}

// Keeps the choice twice: enterDungeon sends _selectedAbilities, while refreshSelectedAbilities
// reads the record's field.
void EmpireExplorerDungeon::setSelectedAbilityIds(const std::vector<int>& abilities) {
    const std::string text = joinIds(abilities);
    _selectedAbilities = text;
    write("selected_ability_id_list"_k, text);
}

// Rebuilds the saved list to fit what is usable now: saved ids keep their order, then free slots
// are filled with the remaining usable ids from the lowest up. With 3 slots, usable ids 2, 3, 5
// and 7 and a saved "7,3,7", the result is "7,3,2".
void EmpireExplorerDungeon::refreshSelectedAbilities() {
    std::map<int, Research::AbilityEntry> usable = Research::GetAllAbilities().usable;
    const double slots = getAbilitySlots();
    std::vector<int> chosen;
    for (const std::string& piece : strings::split(selected_ability_id_list(), ",")) {
        const std::optional<int> id = Value(piece).optionalInteger();
        if (!id || chosen.size() >= slots)
            continue;
        // erase does double duty: it rejects an id that is not usable, and by removing an accepted
        // one it drops repeats and keeps the fill loop from choosing it again.
        if (usable.erase(*id))
            chosen.push_back(*id);
    }
    for (const auto& [id, entry] : usable) {
        if (chosen.size() >= slots)
            break;
        chosen.push_back(id);
    }
    std::string text;
    for (std::size_t index = 0; index < chosen.size(); ++index) {
        text += std::to_string(chosen[index]);
        // The comma follows the slot count and not the ids left, so ids 4 and 9 with 3 slots give
        // "4,9,".
        if (static_cast<double>(index + 1) < slots)
            text += ',';
    }
    write("selected_ability_id_list"_k, text);
}

double EmpireExplorerDungeon::getAbilitySlots() {
    const Ref<City> city = City::current();
    // Without a city there are 0 slots, and refreshSelectedAbilities then writes an empty list.
    return city ? city->getHeroBonus(kAbilitySlotBonus) : 0;
}

void EmpireExplorerDungeon::dungeonChanged() const {
    ZRNotificationCenter::GetInstance().post(kDungeonChangedNotification);
}

bool EmpireExplorerDungeon::isDungeonAvailable() {
    const Ref<City> city = City::current();
    if (city && city->inSpecialEvent(false))
        return false;
    const Ref<EmpireExplorerDungeon> record = current();
    // An unfinished run keeps the dungeon available even when the feature is inactive; the special
    // event above overrides both.
    return GameFeatureProvince::isActive("DungeonFeature") || (record && record->isInDungeon());
}

// Starts a run on the given floor, or on floor 1. Without a dungeon_uid the requirement check is
// skipped and the parameter is left out of the request.
void EmpireExplorerDungeon::enterDungeon(std::optional<int> floor_id, std::optional<std::string> dungeon_uid,
                                         bool showSpinner) {
    if (inSpecialEvent() || isRequestingDungeon())
        return;
    if (dungeon_uid && !checkAndHandleRequirements(*dungeon_uid))
        return;
    startEnteringDungeon();
    // A choice from setSelectedAbilityIds wins; the record's list fills in only when none has been
    // stored yet.
    if (!_selectedAbilities)
        _selectedAbilities = selected_ability_id_list();
    _floorId = floor_id.value_or(1);
    Value params = {{"selected_abilities", *_selectedAbilities}, {"start_floor", *_floorId}};
    if (dungeon_uid)
        params.set("dungeon_uid"_k, *dungeon_uid);
    NetController::GetInstance().netRequest(
        {.controller = "dungeon",
         .action = "enter_dungeon_v2",
         .params = params,
         .callback = guard([this](const Value& reply) {
             // A reply without a floor has nothing to start; the entry ends here, or it would wait for ever.
             if (!reply.isTable() || reply.empty()) {
                 _pendingEnterData = Value();
                 finishEnterDungeonResponse();
                 return;
             }
             // Stored before the timer is set, because finishEnterDungeonResponse takes its data
             // from here and treats an empty value as nothing to start.
             _pendingEnterData = reply;
             // The hero record may come with this answer or after it; whichever comes last starts the scene.
             createOneShotTimer(_timers, "enter_wait_for_hero", kHeroWait, guard([this] {
                                    if (DungeonHero::current())
                                        finishEnterDungeonResponse();
                                }));
         }),
         ._onError = guard([this](const NetError& error) {
             // The entry ends first, since the resume offer leads to reenterDungeon, which turns
             // back while a request is marked as running.
             finishEnteringDungeon();
             if (error.error != "currently_in_dungeon_ask_resume")
                 return;
             // The request channel shows its error after this; the offer takes that popup's place.
             createOneShotTimer(_timers, "offer_resume", 0, guard([this, content = error.error] {
                                    Popup::Close(CommonPopups::kErrorPopup);
                                    CommonPopups::Confirm({.title = "popup_title_notice",
                                                           .content = content,
                                                           .cancel_title = "btn_close",
                                                           .ok_title = "btn_reenter",
                                                           .ok_func = guard([this] { reenterDungeon(); })});
                                }));
         }),
         ._noqueue = !showSpinner});
}

void EmpireExplorerDungeon::finishEnterDungeonResponse() {
    // Taking the value out leaves an empty one behind, so if both the timer and the hero record
    // lead here, the second call finds nothing and the scene starts once.
    const Value data = std::exchange(_pendingEnterData, Value());
    finishEnteringDungeon();
    if (!data.truthy())
        return;
    _visitedRooms = data;
    // This runs while the hero record is applied; the scene starts once that is over.
    createOneShotTimer(_timers, "start_scene", 0, guard([this, data] { finishEnterSceneLoad(data); }));
}

void EmpireExplorerDungeon::finishEnterSceneLoad(const Value& data) {
    SceneManager& scenes = SceneManager::GetInstance();
    if (const Ref<SceneBase> previous = scenes.getScene(kSceneName))
        scenes.removeScene(previous);
    const SceneStarter& starter = Runtime::get<SceneStarterState>().starter;
    if (!starter) {
        log::error("No dungeon scene to start");
        return;
    }
    starter(data);
}

// Resumes the run that the record names. reenter_callback runs for any table reply, before the
// expiry test, so it must not assume that a scene will follow.
void EmpireExplorerDungeon::reenterDungeon(std::function<void()> reenter_callback, bool showSpinner) {
    if (inSpecialEvent() || isRequestingDungeon())
        return;
    if (!checkAndHandleRequirements(dungeon_uid()))
        return;
    startEnteringDungeon();
    NetController::GetInstance().netRequest(
        {.controller = "dungeon",
         .action = "reenter_dungeon",
         .params = Value::map(),
         .callback = guard([this, reenter_callback = std::move(reenter_callback)](const Value& reply) {
             if (!reply.isTable()) {
                 finishEnteringDungeon();
                 return;
             }
             if (reenter_callback)
                 reenter_callback();
             // An expired run has no scene to load: the reply supplies the summary popup instead,
             // and the run is closed as if the player had left.
             if (reply["expired"_k].truthy()) {
                 finishEnteringDungeon();
                 Popup::LoadModal("dungeon_victory_defeat_popup.rml", {{"sum_data", reply}});
                 finishLeavingDungeon();
                 return;
             }
             createOneShotTimer(_timers, "reenter_scene_load", kHeroWait,
                                guard([this, reply] { finishEnterSceneLoad(reply); }));
             finishEnteringDungeon();
         }),
         ._onError = guard([this](const NetError&) { finishEnteringDungeon(); }),
         ._noqueue = !showSpinner});
}

// Tells whether the dungeon may be entered, or re-entered during a run, and shows the popup that
// explains a refusal. An unknown uid gives false with only a log entry, and REASON_NONE gives
// false with no popup.
bool EmpireExplorerDungeon::checkAndHandleRequirements(std::string_view uid) {
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(uid);
    if (!type) {
        log::warning("Dungeon Type not found for %s", uid);
        return false;
    }
    const ExplorerDungeonType::Prerequisites check =
        isInDungeon() ? type->meetReentryPrerequisites() : type->meetEntryPrerequisites();
    if (check.met)
        return true;
    switch (check.reason) {
    case ExplorerDungeonType::Reason::REASON_ENTRY_NO_MOVE: loadNoMovePopup(); break;
    case ExplorerDungeonType::Reason::REASON_REENTRY_WRONG_HERO: loadWrongHeroPopup(); break;
    case ExplorerDungeonType::Reason::REASON_NONE: break;
    }
    return false;
}

void EmpireExplorerDungeon::registerRequirementsCheck() {
    // A run that has just ended names no dungeon any more, and there is nothing left to check.
    _requirementListener = _addUpdateListener(guard([this] {
        // The result of the check is dropped: the listener is there for the popup alone.
        if (!dungeon_uid().empty())
            checkAndHandleRequirements(dungeon_uid());
    }));
}

void EmpireExplorerDungeon::unregisterRequirementsCheck() {
    _requirementListener.disconnect();
}

const ExplorerDungeonType* EmpireExplorerDungeon::getDungeonType() const {
    return ExplorerDungeonType::GetByUID(dungeon_uid());
}

// Turns back while an entry is under way. leaveDungeon tests isRequestingDungeon after the player
// confirms, as the state can change while the popup is open.
void EmpireExplorerDungeon::abandonDungeon(std::function<void()> closeCallback, bool showSpinner) {
    if (isEnteringDungeon())
        return;
    leaveDungeonPopup(std::move(closeCallback), showSpinner);
}

void EmpireExplorerDungeon::leaveDungeonPopup(std::function<void()> closeCallback, bool showSpinner) {
    // Read once, when the popup opens, this decides both the text and what the button does.
    // Outside a run no leave request is sent and the button just runs closeCallback.
    const bool inRun = isInDungeon();
    std::function<void()> confirmed;
    if (inRun)
        confirmed = guard([this, closeCallback, showSpinner] { leaveDungeon(closeCallback, showSpinner); });
    else
        confirmed = closeCallback;
    Popup::LoadModal("dungeon_confirm_popup.rml",
                     {{"title", "dungeon_leave_confirm_title"},
                      {"ok_title", "dungeon_leave_confirm_button"},
                      {"content", inRun ? "dungeon_leave_confirm_description"
                                        : "dungeon_leave_without_entering_confirm_description"},
                      {"ok_func", Value::function([confirmed] {
                           if (confirmed)
                               confirmed();
                       })}});
}

// callback is handed to the summary popup and not called here, and after an error it does not run
// at all. finishLeavingDungeon is reached in both cases.
void EmpireExplorerDungeon::leaveDungeon(std::function<void()> callback, bool showSpinner) {
    if (isRequestingDungeon())
        return;
    startLeavingDungeon();
    NetController::GetInstance().netRequest(
        {.controller = "dungeon",
         .action = "leave_dungeon",
         .params = Value::map(),
         .callback = guard([this, callback = std::move(callback)](const Value& reply) {
             Popup::LoadModal("dungeon_victory_defeat_popup.rml",
                              {{"sum_data", reply}, {"is_leave", true}, {"callback", Value::function([callback] {
                                                                             if (callback)
                                                                                 callback();
                                                                         })}});
             finishLeavingDungeon();
         }),
         ._onError = guard([this](const NetError&) { finishLeavingDungeon(); }),
         ._noqueue = !showSpinner});
}

// Asks the server to finish using a treasure item that the record still names. _update calls this
// after every applied update, so the flag allows one request at a time and the counter limits the
// retries.
void EmpireExplorerDungeon::checkUnusedItem() {
    if (item_id_to_use() <= 0 || _processingPendingItem)
        return;
    _processingPendingItem = true;
    ++_requestPendingItem;
    // The counter was raised just before, so attempts 1 to 5 send a request and the sixth starts
    // the pause. _processingPendingItem stays true meanwhile, which turns further calls back at
    // the top until the timer clears both values.
    if (_requestPendingItem > kPendingItemAttempts) {
        createOneShotTimer(_timers, "pending_item_pause", kPendingItemPause, guard([this] {
                               _requestPendingItem = 0;
                               _processingPendingItem = false;
                           }));
        return;
    }
    NetController::GetInstance().netRequest(
        {.controller = "inventory",
         .action = "resume_to_use_dungeon_treasure",
         .params = Value::map(),
         .callback = guard([this](const Value& reply) {
             _processingPendingItem = false;
             // A reply without item_id shows no popup and leaves the attempt counted; with one, a
             // truthy buy field resets the counter.
             if (!reply["item_id"_k].isPresent())
                 return;
             if (reply["buy"_k].truthy())
                 _requestPendingItem = 0;
             CommonPopups::Ok({.title = "popup_title_notice", .description = "item_use_pending_cleared"});
         }),
         ._onError = guard([this](const NetError&) { _processingPendingItem = false; }),
         ._noqueue = true});
}

void EmpireExplorerDungeon::loadNoMovePopup() {
    CommonPopups::Error({.title = "error_title", .description = "dungeon_no_move"});
}

// The name is looked up through the dungeon hero's hero_id; if either record is missing, the text
// gets an empty name.
void EmpireExplorerDungeon::loadWrongHeroPopup() const {
    const Ref<DungeonHero> dungeonHero = DungeonHero::current();
    const Ref<Hero> hero = dungeonHero ? Hero::Get(dungeonHero->hero_id()) : Ref<Hero>();
    const std::string heroName = hero ? hero->displayName() : std::string();
    CommonPopups::Ok(
        {.title = "dungeon_wrong_hero_title", .description = {"dungeon_wrong_hero", {{"hero_name", heroName}}}});
}

void EmpireExplorerDungeon::loadHeroUnavailablePopup(std::function<void()> callback) {
    CommonPopups::Ok({.title = "dungeon_hero_unavailable_title",
                      .description = "dungeon_hero_unavailable",
                      .callback = std::move(callback)});
}

void EmpireExplorerDungeon::loadHeroCapturedPopup(std::function<void()> callback) {
    CommonPopups::Ok({.title = "dungeon_hero_captured_title",
                      .description = "dungeon_hero_captured",
                      .callback = std::move(callback)});
}

} // namespace veldrane
