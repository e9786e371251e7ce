/*
 * Plays one resolved round on the stage as a chain of timers. play sorts the acting heroes and
 * monsters into groups; playAbilityInOrder then starts one group, removalTick clears up after it
 * and calls playAbilityInOrder again until the queue is empty. From there endOfRound shows the
 * fade-out, endSequence waits for the deaths, and finish calls the callbacks. The timers sit in
 * members and their callbacks check _alive, which shutdown clears for good.
 */
#include "game/modes/caves/alliance/APCRoundPlayback.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/Watcher.h"
#include "framework/engine/audio/AudioEngine.h"
#include "game/modes/caves/alliance/APCActionPlay.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSettings.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/scene/objects/ObjectFactory.h"
#include "game/scene/objects/SceneCharacter.h"
#include "game/scene/objects/StageObject.h"

#include <memory>
#include <string>
#include <utility>

namespace veldrane {

namespace {

constexpr double kMonsterHitHeight = 100;

const AlliancePrizeCaveSettings& settings() {
    return AlliancePrizeCaveSettings::Get();
}

// The property passes through an empty value before the new one, so asking for the same animation
// twice in a row is still a change each time. fps and on_end are left out of the entry when they
// are not given.
void playOnce(const Ref<Watcher>& data, const std::string& animation, std::optional<double> fps, Value onEnd = {}) {
    Value once{{"animation", animation}};
    if (fps)
        once.set("fps"_k, *fps);
    if (onEnd.isPresent())
        once.set("on_end"_k, onEnd);
    data->set("animation_once"_k, Value());
    data->set("animation_once"_k, Value::list({once}));
}

// Damage equal to the maximum already counts: 500 of 500 is defeated, 499 of 500 is not.
bool defeated(const Value& monster) {
    return monster["damage_taken"_k].number() >= monster["hp_max"_k].number();
}

} // namespace

APCRoundPlayback::APCRoundPlayback(Ref<Watcher> heroes, Ref<Watcher> objects, Ref<Watcher> frontline,
                                   std::function<void()> onEnd)
    : _heroes(std::move(heroes)), _objects(std::move(objects)), _frontline(std::move(frontline)),
      _onEnd(std::move(onEnd)) {}

// Null both when nothing is stored under the key and when the object there is not a StageObject,
// so callers have one check to make.
Ref<Watcher> APCRoundPlayback::objectData(const std::string& key) const {
    const Ref<StageObject> object = _objects->get(Key(key)).as<StageObject>();
    return object ? object->data() : nullptr;
}

void APCRoundPlayback::play(const Value& heroes, const Value& monsters, std::function<void()> onEnd,
                            const Ref<SceneBase>& scene) {
    // Stored ahead of the factory check, because the early finish below has to call it too.
    _roundEnd = std::move(onEnd);
    // A factory that was found is kept for later rounds, whatever scene they pass; a failed lookup
    // is tried again on the next play.
    if (!_factory)
        _factory = ObjectFactory::GetFactory(scene);
    // Without a stage nothing can be shown; the round still ends, or every event would stay held.
    if (!_factory)
        return finish();
    _playing = true;
    _monsters = monsters;
    // The map walks its keys in ascending order, which gives the groups their sequence. Heroes
    // with orders 3 and 1 and one acting monster, which counts as 2, play as hero, monster, hero.
    std::map<double, std::deque<Member>> byOrder;
    for (const Value& hero : heroes.items()) {
        if (hero["pending_ability_id"_k].number() <= 0)
            continue;
        const AlliancePrizeCaveAbilityDef* ability =
            AlliancePrizeCaveAbilityDef::Get(hero["pending_ability_id"_k].integer());
        if (!ability)
            continue;
        // Frontline heroes go ahead of the others, and each new one goes ahead of the last: A off
        // the frontline, then B and C on it, play as C, B, A.
        std::deque<Member>& group = byOrder[ability->animation_order()];
        if (_frontline->has(Key(hero["user_id"_k].toString())))
            group.push_front({.hero = true, .record = hero});
        else
            group.push_back({.hero = true, .record = hero});
    }
    // Added after the heroes, so a hero whose ability shares the monsters' order still acts before
    // them. A monster without targets takes no turn.
    for (const Value& monster : monsters.items()) {
        if (monster["targets"_k].isTable() && monster["targets"_k].size() > 0)
            byOrder[MONSTER_ANIMATION_ORDER].push_back({.hero = false, .record = monster});
    }
    _groups.clear();
    for (auto& [order, members] : byOrder)
        _groups.emplace_back(members.begin(), members.end());
    playAbilityInOrder();
}

// Takes the front group off the queue and starts its members one interval apart; removalTick comes
// back here for the next group. A round in which nobody acts has an empty queue and goes straight
// to endOfRound.
void APCRoundPlayback::playAbilityInOrder() {
    if (!_alive)
        return;
    if (_groups.empty())
        return endOfRound();
    const std::vector<Member> group = std::move(_groups.front());
    _groups.pop_front();
    const double interval = settings().ACTION_INTERVAL_SAME_GROUP;
    // One monster is enough to give the whole group the longer or shorter monster time.
    const bool withMonster = std::any_of(group.begin(), group.end(), [](const Member& member) { return !member.hero; });
    const double length =
        withMonster ? settings().ACTION_END_TIME_WITH_MONSTER : settings().ACTION_END_TIME_WITHOUT_MONSTER;
    // Shared by the repeating callback's calls, so each tick knows which member is next. A group
    // of three is played on the first three ticks, and the fourth drops the timer.
    auto next = std::make_shared<std::size_t>(0);
    _memberTicker = make<ZRTimer>(interval, true, guard([this, group, next] {
                                      if (!_alive)
                                          return;
                                      if (*next >= group.size()) {
                                          _memberTicker = {};
                                          return;
                                      }
                                      const Member& member = group[(*next)++];
                                      if (member.hero)
                                          heroTurn(member.record);
                                      else
                                          playMonsterAttack(member.record);
                                  }));
    // Starts together with the member ticker, so the length counts from the start of the group and
    // not from its last member's turn.
    _groupEnd = make<ZRTimer>(length, guard([this, group] {
                                  if (_alive)
                                      removalTick(group, 0);
                              }));
}

// Walks the group again, one member an interval, taking heroes that are not on the frontline out of the table.
void APCRoundPlayback::removalTick(const std::vector<Member>& group, std::size_t index) {
    _removalTicker = make<ZRTimer>(settings().ACTION_INTERVAL_SAME_GROUP, guard([this, group, index] {
                                       if (!_alive)
                                           return;
                                       // This extra step past the last member is what carries the
                                       // round on: a group of three takes four intervals here, and
                                       // then the next group starts.
                                       if (index >= group.size())
                                           return playAbilityInOrder();
                                       const Member& member = group[index];
                                       const std::string user = member.record["user_id"_k].toString();
                                       // The frontline is asked now and not when the groups were
                                       // formed, so a hero who has joined it since then stays in
                                       // the table.
                                       if (member.hero && !_frontline->has(Key(user)))
                                           _heroes->set(Key(user), Value());
                                       removalTick(group, index + 1);
                                   }));
}

// Replaces the hero's record in the table with a copy of the round's record, overlaid with the
// live state. The live values matter because playMonsterAttack adds damage to the table during the
// round: a hero at 0 who is hit for 30 and acts in a later group must still show 30.
void APCRoundPlayback::heroTurn(const Value& actor) {
    const std::string user = actor["user_id"_k].toString();
    const Ref<Watcher> current = _heroes->get(Key(user)).as<Watcher>();
    Value fresh = deepCopy(actor);
    fresh.set("condition_ids"_k, current ? current->get("condition_ids"_k)
                                         : Value(APCUtils::FormatConditionIds(actor["condition_ids"_k])));
    // A hero with no record in the table starts from 0 in all three, not from the numbers in the
    // round's record.
    for (const Key field : {"damage_taken"_k, "normalized_hp"_k, "stamina_used"_k})
        fresh.set(field, current ? current->get(field).number() : 0.0);
    fresh.set("is_alive"_k, current ? current->get("is_alive"_k) : actor["is_alive"_k]);
    fresh.set("selected_ability_id"_k, actor["pending_ability_id"_k]);
    const auto record = make<Watcher>(fresh);
    _heroes->set(Key(user), record);
    // Set once the record is in the table, so whoever starts to watch the record on its arrival
    // sees the flag change.
    record->set("ability_played"_k, true);
}

// Starts the attack animation at once and leaves the sound and the hits to timers. A monster that
// is defeated by the record given to play does not attack, even though it was grouped and uses up
// its turn.
void APCRoundPlayback::playMonsterAttack(const Value& actor) {
    const Ref<Watcher> data = objectData(APCUtils::GenerateMonsterKey(actor["slot_id"_k]));
    const AlliancePrizeCaveMonsterDef* definition = actor["def"_k].as<const AlliancePrizeCaveMonsterDef>().get();
    if (!data || !definition || !actor["targets"_k].isTable() || defeated(actor))
        return;
    playOnce(data, definition->anim_attack(), definition->attackFps());
    if (!definition->attack_audio().empty()) {
        const SoundEntry sound =
            SoundDefinition{.file = definition->attack_audio(), .group = AUDIOGROUP::SFX, .volume = 1};
        // The timers gather in _landings until finish or shutdown clears them, so a monster's
        // attack does not replace the pending sound or hit of another.
        _landings.emplace_back(make<ZRTimer>(definition->attack_audio_offset(), guard([this, sound] {
                                                 if (_alive)
                                                     AudioEngine::GetInstance().playSound(sound);
                                             })));
    }
    // A landing time of 0 or less counts as not given and falls back to the setting.
    const double landing = definition->attack_landing_ts() > 0 ? definition->attack_landing_ts()
                                                               : settings().DEFAULT_MONSTER_ATTACK_LANDING_TIME;
    const Value targets = actor["targets"_k];
    _landings.emplace_back(make<ZRTimer>(
        landing, guard([this, targets] {
            if (!_alive)
                return;
            for (const Value& target : targets.items()) {
                const std::string key = APCUtils::GenerateHeroKey(target["user_id"_k]);
                const Ref<SceneCharacter> hero = _objects->get(Key(key)).as<SceneCharacter>();
                // A target that is not on the stage is skipped whole: it shows no text, and its
                // record gets no damage either.
                if (!hero || !hero->data())
                    continue;
                if (const auto* model = hero->data()->get("model_def"_k).as<const AlliancePrizeCaveModelDef>().get())
                    playOnce(hero->data(), model->anim_damaged(), std::nullopt);
                hero->showFlyText(target["amount"_k].number(), kMonsterHitHeight, APCActionPlay::DAMAGED_COLOR);
                const std::string user = target["user_id"_k].toString();
                // Adds to the live record, which heroTurn later copies from: 10 taken and a hit of
                // 25 make 35.
                if (const Ref<Watcher> record = _heroes->get(Key(user)).as<Watcher>())
                    record->set("damage_taken"_k, record->get("damage_taken"_k).number() + target["amount"_k].number());
            }
        })));
}

// Only frontline heroes with a selected ability get the effect, but the wait that follows is the
// same if none of them do. Without a configured effect there is no wait at all.
void APCRoundPlayback::endOfRound() {
    const std::optional<std::string>& fadeOut = settings().FADEOUT_FX;
    if (!fadeOut)
        return endSequence();
    for (const auto& [key, object] : _frontline->fields()) {
        const Ref<Watcher> hero = object.as<Watcher>();
        if (!hero || hero->get("selected_ability_id"_k).number() <= 0)
            continue;
        const Ref<SceneCharacter> character = _factory->getObjectByKey(hero->get("key"_k).text()).as<SceneCharacter>();
        if (character)
            character->playParticle(*fadeOut, {0, settings().FADEOUT_FX_Y, 0}, 1);
    }
    _fadeOut = make<ZRTimer>(settings().FADEOUT_DURATION, guard([this] {
                                 if (_alive)
                                     endSequence();
                             }));
}

// Starts the death of each defeated monster that is still on the stage and finishes the round when
// the last one has ended. With none to show, the round finishes at once.
void APCRoundPlayback::endSequence() {
    struct Dying {
        std::string key;
        Ref<Watcher> data;
        const AlliancePrizeCaveMonsterDef* definition = nullptr;
    };
    std::vector<Dying> dying;
    for (const Value& monster : _monsters.items()) {
        const std::string key = APCUtils::GenerateMonsterKey(monster["slot_id"_k]);
        const Ref<Watcher> data = objectData(key);
        if (data && defeated(monster))
            dying.push_back({key, data, monster["def"_k].as<const AlliancePrizeCaveMonsterDef>().get()});
    }
    if (dying.empty())
        return finish();
    // Set in full before the first death starts, so an early end cannot bring the count to 0 while
    // others are still to be started.
    _deathsLeft = static_cast<int>(dying.size());
    for (const Dying& each : dying) {
        // A death ends with its animation, or when the monster leaves the stage first (a level that the server has
        // already moved on clears it): a stage object that goes takes its animation's end with it, and the round
        // would never end.
        auto ended = std::make_shared<bool>(false);
        // The animation's end and the removal from the stage can both arrive for one monster. The
        // flag lets it count once; otherwise one of two dying monsters could use up both counts
        // and finish the round while the other is still falling.
        const std::function<void()> deathEnded = guard([this, ended] {
            if (std::exchange(*ended, true))
                return;
            // The count runs in a task of its own because finish drops _deathWatch, and with it
            // the connection whose listener may be making this call.
            TaskScheduler::GetInstance().spawn(guard([this] {
                if (_alive && --_deathsLeft == 0)
                    finish();
            }));
        });
        // Only a cleared key ends the death; a change that puts another object under it does not.
        _deathWatch += _objects->addListener(Key(each.key), [deathEnded](const Watcher::Change& change) {
            if (!change.value.isPresent())
                deathEnded();
        });
        each.data->set("animation"_k, Value());
        playOnce(each.data, each.definition ? each.definition->anim_die() : std::string(), std::nullopt,
                 Value::function(deathEnded));
    }
}

// _onEnd is kept and called after each round, while _roundEnd belongs to one round. It is moved
// out before the calls, and _playing is already false, so a callback may start the next round
// without its new _roundEnd being lost or called too early.
void APCRoundPlayback::finish() {
    _playing = false;
    _landings.clear();
    _deathWatch = {};
    const std::function<void()> roundEnd = std::exchange(_roundEnd, {});
    if (_onEnd)
        _onEnd();
    if (roundEnd)
        roundEnd();
}

// Stops the playback without calling either callback. Nothing sets _alive again, so the object
// cannot play another round afterwards.
void APCRoundPlayback::shutdown() {
    _alive = false;
    _playing = false;
    _memberTicker = {};
    _groupEnd = {};
    _removalTicker = {};
    _fadeOut = {};
    _landings.clear();
    _deathWatch = {};
}

} // namespace veldrane
