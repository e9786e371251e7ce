/*
 * Runs one visit to an alliance cave, from the request to enter or watch until the scene is torn
 * down. `enter` and `spectate` send a request whose answer goes to `onEnterResponse`, which raises
 * the scene and fills the observable records `state`, `heroes` and `monsters`. From then on
 * real-time events change those records through `onRTEData`, which picks a handler by event name.
 * While `playback_mode` is set, events wait in `cached_rtes`; the end of the playback applies the
 * round's outcome first and then replays them. `shutdown` clears `alive`, and the reply handlers
 * that touch the manager test that flag first, so late answers do nothing.
 */
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/Watcher.h"
#include "framework/data/streams/Pool.h"
#include "framework/data/streams/Sink.h"
#include "framework/data/streams/Source.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/modes/caves/alliance/APCActionPlay.h"
#include "game/modes/caves/alliance/APCRoundPlayback.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveBattleReport.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveCombatLog.h"
#include "game/modes/caves/alliance/AlliancePrizeCavePlayerCountTracker.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveRteHelper.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSettings.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/modes/caves/alliance/CombatPlayerLocator.h"
#include "game/scene/objects/ObjectScene.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

#include <set>

namespace veldrane {

namespace {

using Rte = AlliancePrizeCaveRteHelper;

constexpr std::string_view kController = "alliance_prize_cave";
constexpr std::string_view kAllianceDungeon = "building_u_alliance_dungeon";
// A text and not a number: while it stands, `onHeroEnter` and `onHeroLeave` leave the count alone
// and `join` reckons with 0 members.
constexpr std::string_view kPlaceholderCount = " - ";

// The manager is held weakly, so being registered here does not prolong a visit.
struct ActiveCave {
    Weak<AlliancePrizeCaveManager> manager;
    Ref<ObjectFactory> factory;
};

ActiveCave& activeCave() {
    return Runtime::get<ActiveCave>();
}

// Turns a missing amount into 0, so that readers of a prepared record can calculate with it
// directly.
Value numberOrZero(const Value& value) {
    return value.optionalNumber().value_or(0);
}

} // namespace

// Null when no visit is registered, when `shutdown` has cleared the entry, or when the manager is
// already gone.
Ref<AlliancePrizeCaveManager> AlliancePrizeCaveManager::active_instance() {
    return activeCave().manager.lock();
}

void AlliancePrizeCaveManager::setActiveInstance(AlliancePrizeCaveManager* manager) {
    activeCave().manager = manager;
}

AlliancePrizeCaveManager::AlliancePrizeCaveManager()
    : combat_log(make<AlliancePrizeCaveCombatLog>()), player_count_tracker(make<AlliancePrizeCavePlayerCountTracker>()),
      player_locator(make<CombatPlayerLocator>()) {}

// `playback_mode` starts as false so that events are handled at once until a first round plays.
void AlliancePrizeCaveManager::init() {
    state = make<Watcher>(Value{{"playback_mode", false},
                                {"level_forwarding", false},
                                {"round_start_ts", 0},
                                {"round_end_ts", 0},
                                {"player_count", kPlaceholderCount}});
}

Ref<Watcher> AlliancePrizeCaveManager::PrepareHero(const Value& hero) {
    // A record that is already observable is changed in place and returned; a plain table is
    // wrapped, and anything else starts as an empty record.
    Ref<Watcher> record = hero.as<Watcher>();
    if (!record)
        record = make<Watcher>(hero.isTable() ? hero : Value::map());
    // Nested tables need a record of their own to be observed. One that is already observable is
    // kept, so whoever watches it stays connected; a missing one becomes empty.
    for (const Key table : {"buffs"_k, "heals"_k}) {
        if (!record->get(table).as<Watcher>())
            record->set(table, make<Watcher>(record->get(table).isTable() ? record->get(table) : Value::map()));
    }
    // Ids that are already in an observable record have been formatted and are not formatted a
    // second time.
    if (!record->get("condition_ids"_k).as<Watcher>())
        record->set("condition_ids"_k, APCUtils::FormatConditionIds(record->get("condition_ids"_k)));
    // A hero with `damage_taken` 40 and no `stamina_used` keeps the 40 and gets 0 for the other.
    for (const Key amount : {"damage_taken"_k, "normalized_hp"_k, "stamina_used"_k})
        record->set(amount, numberOrZero(record->get(amount)));
    return record;
}

Ref<Watcher> AlliancePrizeCaveManager::PrepareMonster(const Value& monster) {
    Ref<Watcher> record = monster.as<Watcher>();
    if (!record)
        record = make<Watcher>(monster.isTable() ? monster : Value::map());
    const AlliancePrizeCaveMonsterDef* definition =
        AlliancePrizeCaveMonsterDef::Get(record->get("monster_def_id"_k).integer());
    // Returns before anything is written to the record. `onRoundComplete` relies on the null to
    // leave such a monster out of the playback.
    if (!definition)
        return nullptr;
    record->set("def"_k, Value(definition));
    // The definition decides the maximum, replacing any `hp_max` the record came with.
    record->set("hp_max"_k, definition->hp());
    if (!record->get("condition_ids"_k).as<Watcher>())
        record->set("condition_ids"_k, APCUtils::FormatConditionIds(record->get("condition_ids"_k)));
    record->set("damage_taken"_k, numberOrZero(record->get("damage_taken"_k)));
    return record;
}

// Entering and leaving

void AlliancePrizeCaveManager::sendEnter(int caveId, std::function<void(const Value&)> onReply,
                                         std::function<void(const Value&)> onError) {
    // Shared by `enter` and `join`. After `shutdown` neither callback runs, whichever way the
    // request ends.
    NetController::GetInstance().netRequest(
        {.controller = std::string(kController),
         .action = "enter_cave",
         .params = {{"cave_id", caveId}},
         .callback = guard([this, onReply = std::move(onReply)](const Value& reply) {
             if (alive)
                 onReply(reply);
         }),
         ._onError = guard([this, onError = std::move(onError)](const NetError& error) {
             if (alive)
                 onError(error.payload);
         })});
}

void AlliancePrizeCaveManager::enter(int caveId, int, EnterCallback onSuccess, ErrorCallback onError) {
    sendEnter(
        caveId,
        [this, caveId, onSuccess](const Value& reply) {
            // Set before `onEnterResponse`, which uses `cave_id` for the scene, the map and the
            // hero list. A failed request leaves it as it was.
            cave_id = caveId;
            run_number = reply["run_number"_k].integer();
            onEnterResponse(reply, false, onSuccess);
        },
        [onError](const Value& error) {
            if (onError)
                onError(error);
        });
}

void AlliancePrizeCaveManager::spectate(int caveId, int, std::function<void(bool)> callback) {
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "spectator_enter_cave",
                                             .params = {{"cave_id", caveId}},
                                             .callback = guard([this, caveId, callback](const Value& reply) {
                                                 if (!alive)
                                                     return;
                                                 cave_id = caveId;
                                                 run_number = reply["run_number"_k].integer();
                                                 // Must be set before the visit goes on: leaving and
                                                 // pinging choose their spectator or participant
                                                 // action by this flag.
                                                 spectator_mode = true;
                                                 onEnterResponse(reply, false,
                                                                 [callback](const Value&) { callback(true); });
                                             }),
                                             ._onError = guard([this, callback](const NetError&) {
                                                 if (alive)
                                                     callback(false);
                                             })});
}

// `alreadyInScene` is true when a spectator joins or returns to watching: scene, map and round
// times then stay as they are and only the data is refreshed. `onSuccess` comes last, when the
// records are filled.
void AlliancePrizeCaveManager::onEnterResponse(const Value& reply, bool alreadyInScene, EnterCallback onSuccess) {
    if (!alreadyInScene) {
        state->set("cave_start_ts"_k, reply["cave_start_ts"_k]);
        // No lockout time is written on entry; `onRoundStart` sets it with the next round.
        setRoundTimes(reply["round_start_ts"_k], false);
        state->set("level_id"_k, reply["level_id"_k]);
        // A cave scene left over from an earlier visit is removed before the entry, so that a charged run gets its
        // scene.
        if (!enterScene(cave_id)) {
            log::error("Enter scene failed");
            shutdown();
            return;
        }
        // An answer without a level loads the map from level 1.
        map = loadMap(cave_id, reply["level_id"_k].integer(1));
        if (scene)
            scene->setMap(map);
        // A choice made before this entry arrives as pending and is shown as selected, as
        // `onSelectAbility` does for later ones. This has to precede `updateData`, which builds
        // the hero records from the reply.
        for (Value hero : reply["heroes"_k].items()) {
            if (hero.isTable())
                hero.set("selected_ability_id"_k, hero["pending_ability_id"_k]);
        }
    }
    updateData(reply);
    updatePlayerCount(cave_id);
    state->set("spectator_count"_k, reply["spectator_count"_k]);
    if (onSuccess)
        onSuccess(reply);
}

// Takes both an enter answer and the outcome of a played round, so the two need the same field
// names.
void AlliancePrizeCaveManager::updateData(const Value& caveData) {
    for (const Key field : {"level_id"_k, "round_id"_k, "progress"_k})
        state->set(field, caveData[field]);
    // The server's count serves as a check: when it differs from the tracker's, the whole hero
    // list is fetched again instead of correcting the number.
    if (caveData["hero_count_subscribed"_k].isPresent() &&
        !player_count_tracker->isEqual(caveData["hero_count_subscribed"_k].integer())) {
        const Value caveId = caveData["cave_id"_k];
        // Data that does not name its cave is taken to be about the one being visited.
        updatePlayerCount(caveId.isPresent() ? caveId.integer() : cave_id);
    }
    updateMonsterData(caveData["monsters"_k]);
    // Without a hero table the known records stay. Heroes missing from a given table stay too,
    // which is why the end of a round calls `clearAbilitiesOfAbsentHeroes`.
    if (caveData["heroes"_k].isTable()) {
        for (const Value& hero : caveData["heroes"_k].items()) {
            const Ref<Watcher> prepared = PrepareHero(make<Watcher>(hero));
            const std::string userId = prepared->get("user_id"_k).toString();
            // Replaces the whole record, so fields that the new data lacks do not survive from the
            // old one.
            heroes->set(Key(userId), prepared);
        }
    }
}

void AlliancePrizeCaveManager::updateMonsterData(const Value& list) {
    // Each listed monster takes over its slot; other slots are untouched. A list with slots 1 and
    // 3 leaves the record of slot 2 in place.
    for (const Value& monster : list.items()) {
        const std::string slot = monster["slot_id"_k].toString();
        monsters->set(Key(slot), make<Watcher>(monster));
    }
}

void AlliancePrizeCaveManager::updatePlayerCount(int caveId) {
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "get_hero_list",
                                             .params = {{"cave_id", caveId}},
                                             .callback = guard([this](const Value& entries) {
                                                 if (!alive)
                                                     return;
                                                 // Written when the list arrives, so until then the
                                                 // former count or the placeholder is shown.
                                                 state->set("player_count"_k, player_count_tracker->update(entries));
                                             }),
                                             ._noqueue = true});
}

void AlliancePrizeCaveManager::join() {
    const Value counted = state->get("player_count"_k);
    const int members = counted.isNumber() ? counted.integer() : 0;
    // The steps run strictly one after another: the prompt's callback, the spectator's leave, the
    // reply to it, then the entry as participant.
    APCUtils::PromptUserForRunCosts(
        cave_id, true, Value(), run_number, members, guard([this](int, bool, const Value&, int, int, bool) {
            if (!alive)
                return;
            // Goes out while `spectator_mode` is still true, so that it is the spectator who
            // leaves.
            sendLeaveThen([this] {
                sendEnter(
                    cave_id,
                    [this](const Value& reply) {
                        run_number = reply["run_number"_k].integer();
                        // Switched once the entry has succeeded; after a failed one the flag still
                        // says spectator, as `spectateAgain` needs.
                        spectator_mode = false;
                        // The scene is already up, so the answer only refreshes the records.
                        onEnterResponse(reply, true, {});
                        if (join_bar && scene) {
                            scene->removeDocument(join_bar);
                            join_bar->Close();
                        }
                        // Dropped even without a scene, so that no closed or stale bar is kept
                        // when the participant's documents load.
                        join_bar = {};
                        loadJoinedDocs();
                    },
                    // The spectator whom the server let go is not left watching a cave that no longer has it.
                    [this](const Value&) { spectateAgain(); });
            });
        }));
}

void AlliancePrizeCaveManager::spectateAgain() {
    // The scene stays up during the request, and `spectator_mode` is still true from before the
    // failed join.
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "spectator_enter_cave",
                                             .params = {{"cave_id", cave_id}},
                                             .callback = guard([this](const Value& reply) {
                                                 if (!alive)
                                                     return;
                                                 run_number = reply["run_number"_k].integer();
                                                 onEnterResponse(reply, true, {});
                                             }),
                                             ._onError = guard([this](const NetError&) {
                                                 if (alive)
                                                     leaveScene(true);
                                             })});
}

void AlliancePrizeCaveManager::sendLeaveThen(std::function<void()> then) {
    // The action is chosen when the request is made, not when its reply comes. `then` runs on the
    // reply, unless the visit has ended meanwhile.
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = spectator_mode ? "spectator_leave_cave" : "leave_cave",
                                             .params = {{"cave_id", cave_id}},
                                             .callback = guard([this, then = std::move(then)](const Value&) {
                                                 if (alive && then)
                                                     then();
                                             }),
                                             ._noqueue = true,
                                             ._silent = true});
}

void AlliancePrizeCaveManager::leave(std::function<void()> onSuccess) {
    // The callback does not use the manager and does not test `alive`: `leaveScene` shuts the
    // visit down right after this call, and `onSuccess` must still run when the reply arrives.
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = spectator_mode ? "spectator_leave_cave" : "leave_cave",
                                             .params = {{"cave_id", cave_id}},
                                             .callback =
                                                 [onSuccess = std::move(onSuccess)](const Value&) {
                                                     if (onSuccess)
                                                         onSuccess();
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
}

void AlliancePrizeCaveManager::leaveScene(bool skipLeaveRequest) {
    // Keeps the manager alive to the end of the method, as `shutdown` lets go of the scene and
    // callbacks that may hold the last references to it.
    const Ref<AlliancePrizeCaveManager> keep(this);
    // Skipped when the server has already ended the visit, as after a completed or expired cave.
    if (!skipLeaveRequest)
        leave();
    shutdown();
    SceneManager& scenes = SceneManager::GetInstance();
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    // The player returns to the navigation scene if it still has something on its stack and was
    // not itself reached from the cave. Otherwise the city opens with the dungeon's building
    // document.
    if (navigation && navigation->getStackSize() > 0 && navigation->last_scene != SCENE_NAME) {
        scenes.setActiveScene("UINav", true);
        return;
    }
    scenes.setActiveScene("City", true);
    BuildingDocuments::TryShow(kAllianceDungeon);
}

void AlliancePrizeCaveManager::shutdown() {
    // The releases below may drop the last outside reference while members are still in use.
    const Ref<AlliancePrizeCaveManager> keep(this);
    // Clearing `scene` lets a repeated call pass over this block.
    if (scene) {
        scene->unloadAllDocuments();
        SceneManager::GetInstance().removeScene(scene);
        scene = {};
    }
    // The sources stop before the storage of `sink` is cleared further down, so they cannot fill
    // it again.
    for (const Ref<WatcherSource>& source : {monsters_source, heroes_source}) {
        if (source)
            source->shutdown();
    }
    if (visible_hero_pool)
        visible_hero_pool->shutdown();
    stopPingTimer();
    map_forward_timer = {};
    if (action_play)
        action_play->shutdown();
    if (round_playback)
        round_playback->shutdown();
    _frontlineWatch = {};
    _selectionWatches.clear();
    if (sink)
        sink->getStorage()->clear();
    _objectListener = {};
    _eventObservers = {};
    // From here on pending replies, events and playback callbacks find the visit over and return.
    alive = false;
    // Clears the entry only if it is still this manager's; a newer visit that has registered
    // itself keeps its place.
    if (activeCave().manager.lock() == this)
        activeCave().manager = {};
}

// Staying present

void AlliancePrizeCaveManager::startPingTimer() {
    // The old timer goes first, so that a second start does not leave two pings running.
    stopPingTimer();
    // The mode is read at each ping: a spectator who joins is pinged as a participant from the
    // next one on, without a restart of the timer.
    ping_timer = make<ZRTimer>(kPingSeconds, true, guard([this] {
                                   NetController::GetInstance().netRequest(
                                       {.controller = std::string(kController),
                                        .action = spectator_mode ? "spectator_ping_cave" : "ping_cave",
                                        .params = {{"cave_id", cave_id}},
                                        ._noqueue = true});
                               }));
}

void AlliancePrizeCaveManager::stopPingTimer() {
    ping_timer = {};
}

void AlliancePrizeCaveManager::onSuspend() {
    // Becoming inactive and going to the background both lead here. The first ends the visit, and
    // the second finds `alive` false and sends no second leave request.
    if (alive)
        leaveScene();
}

void AlliancePrizeCaveManager::observeEvents() {
    // The connections gather in `_eventObservers`, which `shutdown` empties to end the listening.
    for (const std::string_view event : Rte::ALL) {
        _eventObservers +=
            RTE::addObserver(std::string(event), guard([this](const std::string& name, const Value& payload) {
                                 if (alive)
                                     onRTEData(name, payload);
                             }));
    }
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    for (const std::string_view notification :
         {platform::notifications::kApplicationInactive, platform::notifications::kApplicationBackground})
        _eventObservers += center.addObserver(notification, guard([this] { onSuspend(); }));
}

// The events

void AlliancePrizeCaveManager::onRTEData(std::string_view event, const Value& payload, bool skipHold) {
    // Applying an event during a playback would show its result before the round has been seen. A
    // replay sets `skipHold`, since the round it replays may itself have started a playback.
    if (state->get("playback_mode"_k).truthy() && !skipHold) {
        if (event == Rte::EVENT_TYPE_LEVEL_START)
            state->set("level_forwarding"_k, true);
        cached_rtes.push_back({std::string(event), payload});
        return;
    }
    // An event without a handler still reaches the combat log. A held one is logged when it is
    // replayed, so the log does not run ahead of the playback.
    if (const EventHook hook = getEventHook(event))
        (this->*hook)(payload);
    combat_log->updateLog(event, payload);
}

AlliancePrizeCaveManager::EventHook AlliancePrizeCaveManager::getEventHook(std::string_view event) {
    // Spectators entering and leaving share one handler, because either payload carries the new
    // total.
    static constexpr std::pair<std::string_view, EventHook> kHooks[] = {
        {Rte::EVENT_TYPE_ROUND_START, &AlliancePrizeCaveManager::onRoundStart},
        {Rte::EVENT_TYPE_ROUND_COMPLETE, &AlliancePrizeCaveManager::onRoundComplete},
        {Rte::EVENT_TYPE_LEVEL_START, &AlliancePrizeCaveManager::onLevelStart},
        {Rte::EVENT_TYPE_LEVEL_COMPLETE, &AlliancePrizeCaveManager::onLevelComplete},
        {Rte::EVENT_TYPE_HERO_ENTER, &AlliancePrizeCaveManager::onHeroEnter},
        {Rte::EVENT_TYPE_HERO_LEAVE, &AlliancePrizeCaveManager::onHeroLeave},
        {Rte::EVENT_TYPE_HERO_SELECT_ABILITY, &AlliancePrizeCaveManager::onSelectAbility},
        {Rte::EVENT_TYPE_SPECTATOR_ENTER, &AlliancePrizeCaveManager::onUpdateSpectatorCount},
        {Rte::EVENT_TYPE_SPECTATOR_LEAVE, &AlliancePrizeCaveManager::onUpdateSpectatorCount},
    };
    for (const auto& [name, hook] : kHooks) {
        if (name == event)
            return hook;
    }
    return nullptr;
}

// Each held event is replayed once, past the hold: a replayed round that starts the next playback lets the events
// behind it through at once. Only a further round, which would play over that playback, waits with what follows it
// for that playback's end.
void AlliancePrizeCaveManager::flushRTEs() {
    // The list is emptied before the replay, so that what has to wait again goes into a fresh one.
    std::vector<HeldEvent> held = std::exchange(cached_rtes, {});
    for (std::size_t index = 0; index < held.size(); ++index) {
        // A replayed event can end the visit, as the completion of the cave does; the remaining
        // ones then no longer matter.
        if (!alive)
            return;
        // With round A, a level start and round B held, A starts its playback, the level start
        // passes, and B goes back to wait with everything after it.
        const bool overlapping =
            held[index].event == Rte::EVENT_TYPE_ROUND_COMPLETE && state->get("playback_mode"_k).truthy();
        if (overlapping) {
            // Put in front of anything held since, which keeps the order of arrival.
            cached_rtes.insert(cached_rtes.begin(), held.begin() + static_cast<std::ptrdiff_t>(index), held.end());
            // A level start that has to wait through one more playback is announced again, as when
            // it was first held.
            if (std::any_of(held.begin() + static_cast<std::ptrdiff_t>(index), held.end(),
                            [](const HeldEvent& event) { return event.event == Rte::EVENT_TYPE_LEVEL_START; }))
                state->set("level_forwarding"_k, true);
            return;
        }
        onRTEData(held[index].event, held[index].payload, true);
    }
}

void AlliancePrizeCaveManager::setRoundTimes(const Value& roundStart, bool withLockout) {
    state->set("round_start_ts"_k, roundStart);
    const std::optional<double> length = AlliancePrizeCaveSettings::SecondsPerRound();
    const bool started = roundStart.number() > 0;
    // With a start of 1000, a round of 30 seconds and a lockout of 5, the round ends at 1030 and
    // locks at 1025. A start of 0 or a missing length leaves the end empty.
    const Value end = started && length ? Value(roundStart.number() + *length) : Value();
    state->set("round_end_ts"_k, end);
    if (!withLockout)
        return;
    const std::optional<double> lockout = AlliancePrizeCaveSettings::RoundLockoutSeconds();
    // Counted back from the end of the round, so without an end there is no lockout either.
    state->set("round_lockout_ts"_k, end.isPresent() && lockout ? Value(end.number() - *lockout) : Value());
}

void AlliancePrizeCaveManager::onRoundStart(const Value& payload) {
    setRoundTimes(payload["round_start_ts"_k], true);
}

void AlliancePrizeCaveManager::onRoundComplete(const Value& payload) {
    state->set("cave_start_ts"_k, payload["cave_start_ts"_k]);
    // Set before the playback starts, so that events arriving from now on are held.
    state->set("playback_mode"_k, true);
    Value visible = Value::list();
    for (const Value& hero : payload["heroes"_k].items()) {
        // Only heroes standing in the front line are played; the outcome below still covers all
        // heroes of the payload.
        if (frontline_heroes()->has(Key(hero["user_id"_k].toString())))
            visible.push(hero);
    }
    Value prepared = Value::list();
    // `PrepareMonster` adds fields to what it is given. The copy keeps them out of the payload,
    // which is used again for the outcome and the combat log.
    for (const Value& monster : deepCopy(payload["monsters"_k]).items()) {
        if (const Ref<Watcher> record = PrepareMonster(monster))
            prepared.push(record->toTable());
    }
    const Value round = payload;
    round_playback->play(visible, prepared, guard([this, round] {
                             if (!alive)
                                 return;
                             Value outcome = round;
                             // The choices and heals belong to the round just played; cleared
                             // here, they do not enter the records again with the outcome.
                             for (Value hero : round["heroes"_k].items()) {
                                 hero.set("selected_ability_id"_k, Value());
                                 hero.set("pending_ability_id"_k, Value());
                                 hero.set("heals"_k, Value());
                             }
                             // Must be cleared before `flushRTEs`: otherwise a held round would
                             // count as overlapping and go straight back to waiting.
                             state->set("playback_mode"_k, false);
                             // The payload names the finished round, while the state shows the one
                             // to come: after round 4 it becomes 5.
                             outcome.set("round_id"_k, outcome["round_id"_k].number() + 1);
                             updateData(outcome);
                             clearAbilitiesOfAbsentHeroes(round["heroes"_k]);
                             // Comes last, so that the held events, which are newer, apply on top
                             // of this round's outcome.
                             flushRTEs();
                         }),
                         scene);
}

// A hero that has left the cave is missing from the round's heroes, so its choice would never be cleared: it would
// hold its place at the front for good. Its choice goes with the others'.
void AlliancePrizeCaveManager::clearAbilitiesOfAbsentHeroes(const Value& roundHeroes) {
    // Ids are compared as text, like the keys of `heroes`. With records for 7, 8 and 9 and a round
    // listing 7 and 9, the hero of 8 loses its choice but keeps its record.
    std::set<std::string> present;
    for (const Value& hero : roundHeroes.items())
        present.insert(hero["user_id"_k].toString());
    // Gathered first and changed afterwards, so that observers of a changed record do not run in
    // the middle of the walk over `heroes`.
    std::vector<Ref<Watcher>> absent;
    for (const auto& [user, record] : heroes->fields())
        if (const Ref<Watcher> hero = record.as<Watcher>(); hero && !present.contains(std::string(user)))
            absent.push_back(hero);
    for (const Ref<Watcher>& hero : absent) {
        hero->set("selected_ability_id"_k, Value());
        hero->set("pending_ability_id"_k, Value());
    }
}

void AlliancePrizeCaveManager::applyLevelData(const Value& payload) {
    // The monsters come before the level number, so that a reader reacting to `level_id` already
    // finds the new ones.
    updateMonsterData(payload["monsters"_k]);
    state->set("round_id"_k, payload["round_id"_k]);
    state->set("level_id"_k, payload["level_id"_k]);
}

void AlliancePrizeCaveManager::onLevelStart(const Value& payload) {
    // The first level has no earlier one to move on from, so its data applies at once; later
    // levels go through the forwarding.
    if (payload["level_id"_k].integer() == 1)
        applyLevelData(payload);
    else
        forwardToLevel(payload);
}

// The reports of a cave that is over open once the scene has been left: popups of the cave scene close with it.
void AlliancePrizeCaveManager::onLevelComplete(const Value& payload) {
    state->set("cave_complete"_k, payload["cave_complete"_k]);
    // After a level in the middle of the cave the visit goes on, and the reports open over the
    // running scene.
    if (!payload["cave_complete"_k].truthy() && !payload["cave_expired"_k].truthy())
        return AlliancePrizeCaveBattleReport::ShowReports(payload);
    // The cave is over or expired, so there is nothing left to ask the server to leave.
    leaveScene(true);
    AlliancePrizeCaveBattleReport::ShowReports(payload);
}

void AlliancePrizeCaveManager::onHeroEnter(const Value& payload) {
    // While the count is still the placeholder, the change is left to the hero list that replaces
    // it.
    if (state->get("player_count"_k).isNumber())
        state->set("player_count"_k, player_count_tracker->playerEnter(payload["user_id"_k]));
    const std::string userId = payload["user_id"_k].toString();
    // The copy separates the record from the payload, which the combat log reads after this
    // handler. A hero who comes back gets a fresh record.
    heroes->set(Key(userId), make<Watcher>(deepCopy(payload)));
}

void AlliancePrizeCaveManager::onHeroLeave(const Value& payload) {
    // Only the count changes. The hero's record stays, and its choice is cleared when the next
    // round has played.
    if (state->get("player_count"_k).isNumber())
        state->set("player_count"_k, player_count_tracker->playerLeave(payload["user_id"_k]));
}

void AlliancePrizeCaveManager::onSelectAbility(const Value& payload) {
    const std::string userId = payload["user_id"_k].toString();
    Ref<Watcher> record = heroes->get(Key(userId)).as<Watcher>();
    // A choice can arrive for a hero without a record; one is then built from the event itself, so
    // the choice is not lost.
    if (!record) {
        record = PrepareHero(make<Watcher>(deepCopy(payload)));
        heroes->set(Key(userId), record);
    }
    record->set("selected_ability_id"_k, payload["pending_ability_id"_k]);
}

void AlliancePrizeCaveManager::onUpdateSpectatorCount(const Value& payload) {
    // Spectator events that name another cave do not touch this one's count.
    if (payload["cave_id"_k].integer() == cave_id)
        state->set("spectator_count"_k, payload["spectator_count"_k]);
}

// The end of the cave scene, once the new scene is active.
void AlliancePrizeCaveManager::onSceneEnded() {
    // The check runs as a task of its own, because the scene that follows has to be the active one
    // before it can be asked where it came from.
    TaskScheduler::GetInstance().spawn(guard([this] {
        // After `leaveScene` the visit is already shut down, and no second leave request goes out.
        if (!alive)
            return;
        const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
        if (!active)
            return;
        // The gold store keeps its previous scene in a place of its own. A store opened from the
        // cave does not end the visit, nor does any other scene that has the cave as its last one.
        if (active->getName() == GoldStoreScene::kName) {
            if (GoldStoreScene::lastScene() == SCENE_NAME)
                return;
        } else if (active->last_scene == SCENE_NAME) {
            return;
        }
        // The player has gone elsewhere: the server is told first, then the visit is taken down.
        leave();
        shutdown();
    }));
}

} // namespace veldrane
