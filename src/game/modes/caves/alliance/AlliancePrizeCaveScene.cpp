// The scene side of the alliance cave visit: the cave scene, the flow that keeps its characters and documents in step
// with the heroes and monsters, the frontline, the heroes' run toward the monster and the stage's move between levels.

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/Watcher.h"
#include "framework/data/streams/Pipe.h"
#include "framework/data/streams/Pool.h"
#include "framework/data/streams/Sink.h"
#include "framework/data/streams/Source.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "game/city/Empire.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/modes/caves/alliance/APCActionPlay.h"
#include "game/modes/caves/alliance/APCRoundPlayback.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveCombatLog.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"
#include "game/modes/caves/alliance/AlliancePrizeCavePlayerCountTracker.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSettings.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/modes/caves/alliance/CombatPlayerLocator.h"
#include "game/scene/objects/ObjectFactory.h"
#include "game/scene/objects/ObjectScene.h"
#include "game/scene/objects/StageMap.h"
#include "game/scene/objects/StageObject.h"
#include "game/scene/objects/Vector3Updater.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

using Vector = AlliancePrizeCaveSettings::Vector;

// Scene position given to monster objects. Heroes run toward lower z, so one that starts at z 0
// with the default HERO_FORWARD_Z of 300 stops at -300, 200 short of the monster.
constexpr Vector DEFAULT_MONSTER_POSITION{0, 0, -500};
// Fallback scales are used as they stand, without the factor 3 that scaled() puts on a model's own
// scale.
constexpr Vector DEFAULT_MONSTER_SCALE{2, 2, 2};
constexpr Vector DEFAULT_HERO_SCALE{1, 1, 1};

// Objects are both built and recycled through this one factory, which the scene and the stage map
// share as well.
struct SharedFactory {
    Ref<ObjectFactory> factory = make<ObjectFactory>();
};

const AlliancePrizeCaveSettings& settings() {
    return AlliancePrizeCaveSettings::Get();
}

// A model scale of 0.5 gives 1.5 on the three axes; zero or a negative scale counts as not set and
// gives the fallback unmultiplied.
Value scaled(double modelScale, const Vector& fallback) {
    if (modelScale > 0)
        return Vector3Updater::Write({3 * modelScale, 3 * modelScale, 3 * modelScale});
    return Vector3Updater::Write(fallback);
}

// Text form of an id, used both where the sinks choose their keys and where the frontline is
// looked up. The two sides must keep using the same form, or a hero already in the line would not
// be found.
std::string keyText(const Value& value) {
    return value.toString();
}

// False when there is no current empire, so no hero counts as the player's own then.
bool isOwnHero(const Value& record) {
    const Ref<Empire> empire = Empire::current();
    return empire && record["user_id"_k].integer64() == empire->user_id();
}

// Callers take null as "no model" and leave the animation as it is.
const AlliancePrizeCaveModelDef* modelOf(const Value& object) {
    return object["model_def"_k].as<const AlliancePrizeCaveModelDef>().get();
}

} // namespace

const Ref<ObjectFactory>& AlliancePrizeCaveManager::factory() {
    return Runtime::get<SharedFactory>().factory;
}

// This and the next three accessors dereference sinks that buildDataFlow() creates, so they can be
// used only after it has made them.
const Ref<Watcher>& AlliancePrizeCaveManager::frontline_heroes() const {
    return frontline_sink->getStorage();
}

const Ref<Watcher>& AlliancePrizeCaveManager::heroes_with_ability() const {
    return with_ability_sink->getStorage();
}

const Ref<Watcher>& AlliancePrizeCaveManager::prepared_monsters() const {
    return prepared_monsters_sink->getStorage();
}

const Ref<Watcher>& AlliancePrizeCaveManager::sceneObjects() const {
    return sink->getStorage();
}

// Looks the cave up by the member cave_id, which has to be set before the call. The fallback is
// returned both for an unknown cave and for a level field that does not read as a vector.
std::array<double, 3> AlliancePrizeCaveManager::levelVector(int level, Key field, const Vector& fallback) const {
    const AlliancePrizeCaveDef* cave = AlliancePrizeCaveDef::Get(cave_id);
    if (!cave)
        return fallback;
    const Value given = cave->level(level).field(field);
    const std::optional<Vector3Updater::Vector> read = Vector3Updater::Read(given);
    return read ? *read : fallback;
}

// Sets up a visit in a fixed order: clear an older scene of the same name, build the data flow,
// create camera and scene, load the documents, then activate the scene and start listening. The
// state record is read on the way, so it must exist before the call.
bool AlliancePrizeCaveManager::enterScene(int caveId) {
    SceneManager& scenes = SceneManager::GetInstance();
    if (scenes.getScene(SCENE_NAME)) {
        // The scene is looked up again after the other manager's shutdown, since that may already
        // have removed it.
        if (const Ref<AlliancePrizeCaveManager> other = active_instance(); other && other != this)
            other->shutdown();
        // A scene of an earlier visit that no manager took down would fail an entry whose run is already charged.
        if (const Ref<SceneBase> leftover = scenes.getScene(SCENE_NAME))
            scenes.removeScene(leftover);
    }
    // Has to come before the scene and the documents: the scene is handed the objects table, and
    // the documents the sink tables, all created here.
    buildDataFlow();
    // Without a level_id in the state, the camera starts with the vectors of level 1.
    const int level = state->get("level_id"_k).integer(1);
    // The scene holds this same record, so animateCamera() later moves the camera by writing to
    // it.
    cam_data = make<Watcher>(
        Value{{"position", Vector3Updater::Write(levelVector(level, "cam_position"_k, settings().CAM_POSITION))},
              {"look_at", Vector3Updater::Write(levelVector(level, "cam_target"_k, settings().CAM_LOOK_AT))},
              {"view_angle", settings().CAM_VIEW_ANGLE}});
    scene = make<ObjectScene>(std::string(SCENE_NAME), factory(), objects, cam_data);
    const AlliancePrizeCaveDef* cave = AlliancePrizeCaveDef::Get(caveId);
    if (cave && !cave->music().empty())
        scene->setSceneMusic(cave->music());
    scenes.addScene(scene);

    // The scripts hold the manager weakly. It owns the scene, whose documents own the scripts, so
    // a strong reference would close a circle and keep them all alive.
    const Weak<AlliancePrizeCaveManager> self(this);
    scene->loadDocument("apc_top_nav_bar.rml", {{"title", cave ? cave->cave_name() : std::string()},
                                                {"on_back_clicked", scriptValue([self] {
                                                     if (const Ref<AlliancePrizeCaveManager> manager = self.lock())
                                                         manager->leaveScene();
                                                 })}});
    scene->loadDocument("apc_monster_bar.rml", {{"state", state},
                                                {"cave_id", caveId},
                                                {"player_count_tracker", player_count_tracker},
                                                {"monsters", prepared_monsters()}});
    scene->loadDocument("players_bar.rml", {{"heroes", heroes_with_ability()}, {"state", state}});
    scene->loadDocument("apc_combat_log.rml", {{"log_infos", combat_log->getLogInfos()}});
    // A spectator gets the join bar in place of the skill bar and player stats. skill_bar then
    // stays unset, which the round playback callback allows for.
    if (spectator_mode)
        join_bar = scene->loadDocument("apc_join_bar.rml", {{"apc_manager", Value(this)}});
    else
        loadJoinedDocs();

    scenes.setActiveScene(scene, true);
    scene->addEndSceneListener(guard([this] { onSceneEnded(); }));
    observeEvents();
    startPingTimer();
    setActiveInstance(this);
    return true;
}

// Loads the documents of a player who takes part; without a scene it does nothing. It passes on
// the tables made by buildDataFlow(), so that must have run.
void AlliancePrizeCaveManager::loadJoinedDocs() {
    if (!scene)
        return;
    const Weak<AlliancePrizeCaveManager> self(this);
    // Kept in a member because the round playback callback later calls the bar's reset script.
    skill_bar =
        scene->loadDocument("apc_skill_bar.rml", {{"heroes", heroes_with_ability()},
                                                  {"state", state},
                                                  {"cave_id", cave_id},
                                                  {"leave_scene", scriptValue([self] {
                                                       if (const Ref<AlliancePrizeCaveManager> manager = self.lock())
                                                           manager->leaveScene(true);
                                                   })}});
    scene->loadDocument("apc_player_stat.rml", {{"heroes", heroes}, {"state", state}});
}

// Wires two streams that meet in one sink of scene objects. Monsters are prepared, then go to the
// monster bar's table and, reshaped, to the stage. Heroes are prepared, pass the visible pool into
// the ability table, then the frontline test and the hero step, and reach the stage while alive.
// Listeners at the end turn frontline changes into runs and sink records into stage objects.
// Tables and sinks are created first because the later steps take them by reference or through the
// accessors.
void AlliancePrizeCaveManager::buildDataFlow() {
    monsters = make<Watcher>();
    heroes = make<Watcher>();
    objects = make<Watcher>();
    // Heroes and monsters share this sink, so their generated keys must not collide. The other
    // three are keyed by the plain user or slot id as text.
    sink = make<KeySink>([](const Value& record) { return record["key"_k]; });
    frontline_sink = make<KeySink>([](const Value& record) { return Value(keyText(record["user_id"_k])); });
    with_ability_sink = make<KeySink>([](const Value& record) { return Value(keyText(record["user_id"_k])); });
    prepared_monsters_sink = make<KeySink>([](const Value& record) { return Value(keyText(record["slot_id"_k])); });

    // Takes the table behind with_ability_sink, so it cannot be created before that sink.
    action_play = make<APCActionPlay>(heroes_with_ability(), monsters);
    // The player's own hero is visible from the start; another hero appears once it has a selected
    // or a pending ability id above 0.
    visible_hero_pool = make<Pool>(
        [](const Value& hero) {
            return isOwnHero(hero) || hero["selected_ability_id"_k].number() > 0 ||
                   hero["pending_ability_id"_k].number() > 0;
        },
        [](const Value& hero, std::function<void()> retest) {
            // The test reads fields inside the record, so a change there has to trigger it again;
            // otherwise a hero that picks an ability after arriving would stay hidden. A value
            // that is not a Watcher gets an empty connection.
            const Ref<Watcher> record = hero.as<Watcher>();
            return record ? record->addListener([retest](const Watcher::Change&) { retest(); }) : Connection();
        });

    // Monsters: prepared into the monster bar's table, and as scene objects.
    monsters_source = make<WatcherSource>(monsters);
    // One prepared stream feeds both the monster bar and the stage, so the two work from the same
    // prepared record.
    const Ref<Pipe> preparedMonsters = monsters_source->map(
        [](const Value& monster, bool) -> Value { return Value(AlliancePrizeCaveManager::PrepareMonster(monster)); });
    preparedMonsters->connect(prepared_monsters_sink);
    preparedMonsters
        ->map([](const Value& monster) -> Value {
            const AlliancePrizeCaveMonsterDef* definition =
                monster["def"_k].as<const AlliancePrizeCaveMonsterDef>().get();
            // A monster without a definition has no mesh to show and yields an empty value.
            if (!definition)
                return Value();
            // Reaching the maximum counts as defeated: damage 100 of 100 gives no animation, 99 of
            // 100 still gives the idle one.
            const bool defeated = monster["damage_taken"_k].number() >= monster["hp_max"_k].number();
            return Value(make<Watcher>(Value{{"key", APCUtils::GenerateMonsterKey(monster["slot_id"_k])},
                                             {"id", monster["slot_id"_k]},
                                             {"monster_def", Value(definition)},
                                             {"mesh", definition->model()},
                                             {"animation", defeated ? Value() : Value(definition->anim_idle())},
                                             {"animated", true},
                                             {"position", Vector3Updater::Write(DEFAULT_MONSTER_POSITION)},
                                             {"scale", scaled(definition->model_scale(), DEFAULT_MONSTER_SCALE)},
                                             {"condition_ids", monster["condition_ids"_k]}}));
        })
        ->connect(sink);

    // Heroes: the visible pool feeds the bars; the frontline test, the hero step and the alive test the stage.
    heroes_source = make<WatcherSource>(heroes);
    const Ref<Pipe> prepared = heroes_source->map(
        [](const Value& hero, bool) -> Value { return Value(AlliancePrizeCaveManager::PrepareHero(hero)); });
    const Ref<Pool> visible = prepared->connect(visible_hero_pool);
    visible->connect(with_ability_sink);
    // Only visible heroes compete for a place, so one without an ability, other than the player's
    // own, does not take up a spot.
    const Ref<Filter> frontline =
        visible->filter(guard([this](const Value& hero, bool) { return frontlineHeroesFilter(hero); }));
    // Turns a hero record into its stage record and, unless the hero is being removed, places or
    // plays it.
    const Ref<Pipe> step = frontline->map(guard([this](const Value& hero, bool removing) -> Value {
        const Ref<Watcher> object = formatHeroData(hero);
        // On removal the record is still passed on, so that the sinks can tell which entry to
        // drop, but the hero is neither moved nor played.
        if (!object || removing)
            return Value(object);
        // In live play the locator gives the hero its place in the line; in playback the recorded
        // action drives it instead.
        if (!state->get("playback_mode"_k).truthy())
            player_locator->updateFrontLineHeroPos(object);
        else
            action_play->play_hero_action(hero.as<Watcher>(), object);
        return Value(object);
    }));
    // The frontline takes the record whether or not the hero lives, while the stage takes it only
    // with is_alive set. A fallen hero so leaves the stage but keeps its place, and
    // formatHeroData() finds the same record again in the frontline.
    step->connect(frontline_sink);
    step->filter([](const Value& object) { return object["is_alive"_k].truthy(); }, true)->connect(sink);

    // The reset runs as a separate task, so alive and skill_bar are tested inside it, at the
    // moment it runs: the visit may have ended by then, and a spectator has no skill bar.
    round_playback = make<APCRoundPlayback>(heroes, objects, frontline_heroes(), guard([this] {
                                                TaskScheduler::GetInstance().spawn(guard([this] {
                                                    if (alive && skill_bar)
                                                        callScript(skill_bar, "reset");
                                                }));
                                            }));

    // The frontline: a hero runs when its choice arrives, and gives back its place when it leaves.
    _frontlineWatch += frontline_heroes()->addListener(guard([this](const Watcher::Change& change) {
        const std::string key(change.key);
        // An old record with no new value means the hero has left: its selection watch is dropped
        // and its place returned to the locator.
        if (const Ref<Watcher> left = change.old.as<Watcher>(); left && !change.value.isPresent()) {
            _selectionWatches.erase(key);
            player_locator->removeFromFrontline(left);
            return;
        }
        const Ref<Watcher> entered = change.value.as<Watcher>();
        // The same record stored again is not a new arrival; without this test an update would
        // send the hero running a second time.
        if (!entered || change.old.as<Watcher>() == entered)
            return;
        // Checked once by hand because the listener below reports only later changes, and the
        // ability may have been chosen before the hero entered the line.
        runForwardCheck(entered->get("selected_ability_id"_k), entered);
        // Storing under the user's key replaces a watch left from an earlier record of that hero.
        // The listener belongs to the record itself, hence the weak reference to it.
        _selectionWatches[key] =
            entered->addListener("selected_ability_id"_k,
                                 guard([this, weak = Weak<Watcher>(entered.get())](const Watcher::Change& selection) {
                                     if (const Ref<Watcher> object = weak.lock())
                                         runForwardCheck(selection.value, object);
                                 }));
    }));

    // Scene objects come and go with their records.
    _objectListener += sceneObjects()->addListener(guard([this](const Watcher::Change& change) {
        const Key key{change.key};
        if (!change.value.isPresent()) {
            // The object is taken out of the scene's table before the factory gets it back, so the
            // scene no longer lists it once it is recycled.
            if (const Ref<StageObject> object = objects->get(key).as<StageObject>()) {
                objects->set(key, Value());
                factory()->recycle(object);
            }
            return;
        }
        // An object already standing under this key is kept, so a further update of its record
        // does not build a second one.
        if (objects->get(key).isPresent())
            return;
        if (const Ref<Watcher> record = change.value.as<Watcher>())
            objects->set(key, factory()->getObjectFromData(record));
    }));
}

// Builds the stage from the grounds of levels 1 to levelTotal(), both included, and starts it at
// the given level. An unknown cave gives null, which forwardToLevel() accepts.
Ref<StageMap> AlliancePrizeCaveManager::loadMap(int caveId, int startLevel) {
    const AlliancePrizeCaveDef* cave = AlliancePrizeCaveDef::Get(caveId);
    if (!cave)
        return nullptr;
    StageMap::Settings stage{.preload = MAP_PRELOAD};
    for (int level = 1; level <= cave->levelTotal(); ++level) {
        const AlliancePrizeCaveMapDef* ground = AlliancePrizeCaveMapDef::GetByUID(cave->level(level).text("map"_k));
        if (!ground)
            continue;
        const std::array<double, 3> scale = ground->scale();
        // Length and anchor are given unscaled, so they are multiplied by the z scale to match the
        // drawn ground: a z_length of 100 at z scale 2 takes up 200.
        stage.grounds.push_back({.mesh = ground->asset(),
                                 .z_length = ground->z_length() * scale[2],
                                 .z_anchor = ground->z_anchor() * scale[2],
                                 .scale = scale,
                                 .rotation = ground->rotation()});
    }
    return make<StageMap>(std::move(stage), startLevel, factory());
}

// Finds or creates the stage record of a hero and refreshes its changing fields. Returns null,
// with a warning, when the hero or its cave model has no definition; the hero step then passes on
// an empty value.
Ref<Watcher> AlliancePrizeCaveManager::formatHeroData(const Value& hero) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(hero["hero_id"_k].integer());
    if (!definition) {
        log::warning("cannot find CustomHeroDefinition with id %s", hero["hero_id"_k]);
        return nullptr;
    }
    const std::string modelUid = definition->alliance_prize_cave_model_def();
    const AlliancePrizeCaveModelDef* model = AlliancePrizeCaveModelDef::GetByUID(modelUid);
    if (!model) {
        log::warning("cannot find AlliancePrizeCaveModelDef with UID %s", modelUid);
        return nullptr;
    }
    const std::string key = APCUtils::GenerateHeroKey(hero["user_id"_k]);
    // An existing record is reused, first from the stage, then from the frontline, where a hero
    // who is not alive remains. This keeps its position, its animation and the listeners attached
    // to it.
    Ref<Watcher> object = sceneObjects()->get(Key(key)).as<Watcher>();
    if (!object) {
        const Ref<Watcher> onFrontline = frontline_heroes()->get(Key(keyText(hero["user_id"_k]))).as<Watcher>();
        object = onFrontline ? onFrontline
                             : make<Watcher>(Value{{"key", key},
                                                   {"user_id", hero["user_id"_k]},
                                                   {"mesh", model->model()},
                                                   {"animation", model->anim_idle()},
                                                   {"animated", true},
                                                   {"model_def", Value(model)},
                                                   {"scale", scaled(model->model_scale(), DEFAULT_HERO_SCALE)},
                                                   {"name", hero["name"_k]}});
    }
    // These fields are copied on each call, while mesh, scale and name are set only at creation.
    // Writing selected_ability_id is also what sets off the frontline's selection watch.
    for (const Key field :
         {"selected_ability_id"_k, "condition_ids"_k, "hp_max"_k, "damage_taken"_k, "normalized_hp"_k, "is_alive"_k})
        object->set(field, hero[field]);
    return object;
}

// A hero already in the line passes even when it is full; otherwise an update of a member would be
// refused like a newcomer. A new hero passes only while the count is below FRONT_LINE_HERO_COUNT.
bool AlliancePrizeCaveManager::frontlineHeroesFilter(const Value& hero) const {
    const Ref<Watcher>& frontline = frontline_heroes();
    return frontline->has(Key(keyText(hero["user_id"_k]))) ||
           static_cast<int>(frontline->count()) < FRONT_LINE_HERO_COUNT;
}

// Starts the run only outside playback and for a chosen ability above 0. The is_alive test applies
// to the player's own hero alone.
void AlliancePrizeCaveManager::runForwardCheck(const Value& selected, const Ref<Watcher>& object) {
    if (state->get("playback_mode"_k).truthy() || selected.number() <= 0)
        return;
    if (isOwnHero(object->toTable()) && !object->get("is_alive"_k).truthy())
        return;
    heroRunForward(object);
}

void AlliancePrizeCaveManager::heroRunForward(const Ref<Watcher>& object) {
    if (object->get("selected_ability_id"_k).number() <= 0)
        return;
    const AlliancePrizeCaveModelDef* model = modelOf(object->toTable());
    if (model)
        object->set("animation"_k, model->anim_run());
    // A record that has not been placed yet starts at the origin, which also guarantees that the
    // read below yields a vector to dereference.
    if (!Vector3Updater::Read(object->get("position"_k)))
        object->set("position"_k, Vector3Updater::Write({0, 0, 0}));
    const Vector at = *Vector3Updater::Read(object->get("position"_k));
    // The sideways step goes toward the middle: with HERO_FORWARD_X at 30, a hero at x -60 aims
    // for -30 and one at 60 for 30, while one at 0 runs straight ahead.
    const double step = at[0] == 0 ? 0 : at[0] < 0 ? settings().HERO_FORWARD_X : -settings().HERO_FORWARD_X;
    const Vector target{at[0] + step, at[1], at[2] - settings().HERO_FORWARD_Z};
    const Weak<Watcher> weak(object.get());
    // Passes a speed and no duration, so a longer way takes longer; the camera does the reverse.
    // The callback ends up inside the object's own on_update, so it refers to the object weakly.
    const auto move = Vector3Updater::Make(object, "position"_k, target, systemTime(), settings().HERO_SPEED, {},
                                           guard([this, weak, model] {
                                               const Ref<Watcher> arrived = weak.lock();
                                               // While the stage moves between levels a hero that
                                               // arrives keeps its run animation; forwardToLevel()
                                               // sets the frontline back to idle when the move
                                               // ends.
                                               if (!arrived || state->get("level_forwarding"_k).truthy())
                                                   return;
                                               if (model)
                                                   arrived->set("animation"_k, model->anim_idle());
                                               arrived->set("on_update"_k, Value());
                                           }));
    // The run advances only when on_update is called with the current time. A new run replaces the
    // function and with it the run before.
    object->set("on_update"_k, Value::function([move](Arguments arguments) { move(arguments[0].number()); }));
}

// Moves position and look-at together over the given time, starting from wherever the camera
// record stands. Calling it again replaces on_update, so the newer movement takes over; without a
// camera record it does nothing.
void AlliancePrizeCaveManager::animateCamera(const Vector& position, const Vector& lookAt, double seconds) {
    if (!cam_data)
        return;
    const double now = systemTime();
    const auto look = Vector3Updater::Make(cam_data, "look_at"_k, lookAt, now, {}, seconds);
    const Weak<Watcher> camera(cam_data.get());
    const auto move = Vector3Updater::Make(cam_data, "position"_k, position, now, {}, seconds, [camera] {
        if (const Ref<Watcher> data = camera.lock())
            data->set("on_update"_k, Value());
    });
    // Position and target share a single on_update. Finishing the position clears it and so ends
    // both, which is why the look-at is updated first: it still gets its last step.
    cam_data->set("on_update"_k, Value::function([look, move](Arguments arguments) {
                      look(arguments[0].number());
                      move(arguments[0].number());
                  }));
}

// Moves the visit to the next level in two stages. After MAP_FORWARD_DELAY the frontline starts
// running, the old monsters go and the ground moves; on arrival the heroes stand still, the
// payload's level data is applied and the camera glides to the new level's view.
void AlliancePrizeCaveManager::forwardToLevel(const Value& payload) {
    map_forward_timer =
        make<ZRTimer>(settings().MAP_FORWARD_DELAY, guard([this, payload] {
                          // The visit can end during the delay, and again while the ground is
                          // moving, so alive is tested at the start of both callbacks.
                          if (!alive)
                              return;
                          const auto animateFrontline = [this](bool running) {
                              for (const auto& [key, object] : frontline_heroes()->fields()) {
                                  const Ref<Watcher> hero = object.as<Watcher>();
                                  const AlliancePrizeCaveModelDef* model = hero ? modelOf(hero->toTable()) : nullptr;
                                  if (model)
                                      hero->set("animation"_k, running ? model->anim_run() : model->anim_idle());
                              }
                          };
                          animateFrontline(true);
                          // Emptying the source table takes the old level's monsters out of the
                          // bar and off the stage through the data flow.
                          monsters->clear();
                          map_forward_timer = {};
                          const auto arrived = guard([this, payload, animateFrontline] {
                              if (!alive)
                                  return;
                              animateFrontline(false);
                              // Cleared before applyLevelData(), so whatever that call sets off
                              // already sees the move as finished.
                              state->set("level_forwarding"_k, false);
                              applyLevelData(payload);
                              const int level = payload["level_id"_k].integer();
                              animateCamera(levelVector(level, "cam_position"_k, settings().CAM_POSITION),
                                            levelVector(level, "cam_target"_k, settings().CAM_LOOK_AT), 1);
                          });
                          // Without a stage map there is nothing to wait for, so the arrival steps
                          // run at once and the level still changes.
                          if (map)
                              map->forward(settings().MAP_FORWARD_SPEED, arrived);
                          else
                              arrived();
                      }));
}

} // namespace veldrane
