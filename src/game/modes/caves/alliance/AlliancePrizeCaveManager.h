#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/ZRTimer.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class APCActionPlay;
class APCRoundPlayback;
class AlliancePrizeCaveCombatLog;
class AlliancePrizeCavePlayerCountTracker;
class CombatPlayerLocator;
class KeySink;
class ObjectFactory;
class ObjectScene;
class Pool;
class StageMap;
class WatcherSource;
class Watcher;
namespace rml {
class Document;
}

/// One visit of the player to an alliance cave, as a participant whose hero fights or as a spectator.
///
/// It sends the cave's requests, builds the cave scene, keeps the cave's state from the enter answer and the
/// real-time events, holds back the events that arrive while a round plays back and replays them afterwards in
/// their order, keeps the player present with a ping, and leaves. A manager serves one visit.
class AlliancePrizeCaveManager : public Object {
public:
    static constexpr std::string_view SCENE_NAME = "AlliancePrizeCave";
    static constexpr int FRONT_LINE_HERO_COUNT = 5;
    static constexpr int MAP_PRELOAD = 3;
    static constexpr double kPingSeconds = 300;

    using EnterCallback = std::function<void(const Value& reply)>;
    using ErrorCallback = std::function<void(const Value& error)>;

    /// The manager whose cave scene is up.
    static Ref<AlliancePrizeCaveManager> active_instance();
    /// Serves every visit.
    static const Ref<ObjectFactory>& factory();

    AlliancePrizeCaveManager();

    /// The run number given is not used: the answer's takes its place.
    void enter(int caveId, int runNumber, EnterCallback onSuccess = {}, ErrorCallback onError = {});
    /// The callback gets true once the scene is up, false when the request fails.
    void spectate(int caveId, int runNumber, std::function<void(bool)> callback);
    /// From spectator mode: pays the run cost and becomes a participant without leaving the scene.
    void join();
    void leaveScene(bool skipLeaveRequest = false);
    void leave(std::function<void()> onSuccess = {});
    /// Ends the visit without a request and without changing the active scene. Safe to repeat.
    void shutdown();

    /// Every event of the mode comes here; a replay bypasses the hold.
    void onRTEData(std::string_view event, const Value& payload, bool skipHold = false);
    void flushRTEs();
    using EventHook = void (AlliancePrizeCaveManager::*)(const Value& payload);
    /// The handler of one of the mode's events; null for any other name.
    static EventHook getEventHook(std::string_view event);

    void onRoundStart(const Value& payload);
    void onRoundComplete(const Value& payload);
    void onLevelStart(const Value& payload);
    void onLevelComplete(const Value& payload);
    void onHeroEnter(const Value& payload);
    void onHeroLeave(const Value& payload);
    void onSelectAbility(const Value& payload);
    void onUpdateSpectatorCount(const Value& payload);

    void onEnterResponse(const Value& reply, bool alreadyInScene, EnterCallback onSuccess);
    void updateData(const Value& caveData);
    void updateMonsterData(const Value& monsters);
    void updatePlayerCount(int caveId);
    void startPingTimer();
    void stopPingTimer();
    void onSuspend();

    // The scene side.
    bool enterScene(int caveId);
    void buildDataFlow();
    Ref<StageMap> loadMap(int caveId, int startLevel);
    void loadJoinedDocs();
    /// Nothing when the hero's definitions are missing.
    Ref<Watcher> formatHeroData(const Value& hero);
    bool frontlineHeroesFilter(const Value& hero) const;
    void heroRunForward(const Ref<Watcher>& object);
    void animateCamera(const std::array<double, 3>& position, const std::array<double, 3>& lookAt, double seconds);

    /// A hero record as the mode keeps it: observable tables for `buffs`, `heals` and `condition_ids`, numbers for
    /// the amounts. Preparing twice changes nothing.
    static Ref<Watcher> PrepareHero(const Value& hero);
    /// Null for a monster without a definition.
    static Ref<Watcher> PrepareMonster(const Value& monster);

    int cave_id = 0;
    int run_number = 0;
    bool spectator_mode = false;
    bool alive = true;
    Ref<Watcher> state;
    Ref<Watcher> heroes;
    Ref<Watcher> monsters;
    Ref<Watcher> objects;
    Ref<Watcher> cam_data;
    struct HeldEvent {
        std::string event;
        Value payload;
    };
    std::vector<HeldEvent> cached_rtes;
    Ref<AlliancePrizeCaveCombatLog> combat_log;
    Ref<AlliancePrizeCavePlayerCountTracker> player_count_tracker;
    Ref<CombatPlayerLocator> player_locator;
    Ref<APCActionPlay> action_play;
    Ref<APCRoundPlayback> round_playback;
    Ref<ObjectScene> scene;
    Ref<rml::Document> skill_bar;
    Ref<rml::Document> join_bar;
    Ref<StageMap> map;
    Ref<KeySink> sink;
    Ref<KeySink> frontline_sink;
    Ref<KeySink> with_ability_sink;
    Ref<KeySink> prepared_monsters_sink;
    Ref<WatcherSource> monsters_source;
    Ref<WatcherSource> heroes_source;
    Ref<Pool> visible_hero_pool;
    ScopedTimer map_forward_timer;

    const Ref<Watcher>& frontline_heroes() const;
    const Ref<Watcher>& heroes_with_ability() const;
    const Ref<Watcher>& prepared_monsters() const;
    const Ref<Watcher>& sceneObjects() const;

private:
    static void setActiveInstance(AlliancePrizeCaveManager* manager);
    void init() override;
    void sendEnter(int caveId, std::function<void(const Value&)> onReply, std::function<void(const Value&)> onError);
    void applyLevelData(const Value& payload);
    void clearAbilitiesOfAbsentHeroes(const Value& roundHeroes);
    void forwardToLevel(const Value& payload);
    void runForwardCheck(const Value& selected, const Ref<Watcher>& object);
    void sendLeaveThen(std::function<void()> then);
    /// After a join whose entry failed once the spectator had left: watch again, or leave.
    void spectateAgain();
    void observeEvents();
    void onSceneEnded();
    void setRoundTimes(const Value& roundStart, bool withLockout);
    std::array<double, 3> levelVector(int level, Key field, const std::array<double, 3>& fallback) const;

    ScopedTimer ping_timer;
    Connections _eventObservers;
    Connections _frontlineWatch;
    std::map<std::string, Connection, std::less<>> _selectionWatches;
    Connections _objectListener;
};

} // namespace veldrane
