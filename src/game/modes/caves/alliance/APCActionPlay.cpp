/*
 * Plays a hero's pending ability on the scene and carries its results into the hero and monster
 * records. play_hero_action finds the animation row for the ability and hero, starts animation and
 * sound, and passes the targets to handleTargets. There resolve pairs each target with its scene
 * object and its record. Hits, heals and stamina change the record only when their delayed step
 * lands, together with the rising number. Delays go through later, which keeps the timers in
 * _pending so that shutdown can drop them.
 */
#include "game/modes/caves/alliance/APCActionPlay.h"

#include "base/Log.h"
#include "framework/data/Watcher.h"
#include "framework/engine/audio/AudioEngine.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/modes/caves/alliance/APCUtils.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSettings.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"
#include "game/scene/objects/ObjectFactory.h"
#include "game/scene/objects/SceneCharacter.h"
#include "game/scene/objects/Vector3Updater.h"

#include <algorithm>
#include <map>

namespace veldrane {

namespace {

void playOnce(const Ref<Watcher>& object, const std::string& animation, std::optional<double> fps) {
    Value once{{"animation", animation}};
    if (fps)
        once.set("fps"_k, *fps);
    // Emptied first, so that the new list is a change of value even when the same animation plays
    // twice in a row.
    object->set("animation_once"_k, Value());
    object->set("animation_once"_k, Value::list({once}));
}

void playParticle(const Ref<SceneCharacter>& object, const Fields& effect) {
    if (!object || effect.text("file"_k).empty())
        return;
    // An effect without a readable position plays at the zero offset, and one without a duration
    // lasts 1.
    const std::array<double, 3> at =
        Vector3Updater::Read(effect.field("pos"_k)).value_or(std::array<double, 3>{0, 0, 0});
    object->playParticle(effect.text("file"_k), at, effect.number("duration"_k, 1));
}

} // namespace

APCActionPlay::APCActionPlay(Ref<Watcher> heroes, Ref<Watcher> monsters)
    : _heroes(std::move(heroes)), _monsters(std::move(monsters)) {}

void APCActionPlay::shutdown() {
    // A step checks this flag before it runs, so one that still fires after shutdown does nothing.
    _alive = false;
    _pending.clear();
}

void APCActionPlay::later(double seconds, std::function<void()> step) {
    // Finished timers are swept out on each call, which keeps the list from growing over a long
    // fight.
    std::erase_if(_pending, [](const ScopedTimer& timer) { return !timer.get() || !timer.get()->isActive(); });
    _pending.emplace_back(make<ZRTimer>(seconds, guard([this, step = std::move(step)] {
                                            if (_alive)
                                                step();
                                        })));
}

APCActionPlay::Target APCActionPlay::resolve(const Value& target) const {
    // A slot id marks a monster; without one the target is a hero, found by user id. The scene key
    // and the record key are built separately, and either lookup may come back null.
    const bool monster = target["slot_id"_k].isPresent();
    const std::string key =
        monster ? APCUtils::GenerateMonsterKey(target["slot_id"_k]) : APCUtils::GenerateHeroKey(target["user_id"_k]);
    const std::string id = (monster ? target["slot_id"_k] : target["user_id"_k]).toString();
    return {.object = _factory ? _factory->getObjectByKey(key).as<SceneCharacter>() : nullptr,
            .record = (monster ? _monsters : _heroes)->get(Key(id)).as<Watcher>()};
}

void APCActionPlay::play_hero_action(const Ref<Watcher>& hero, const Ref<Watcher>& object) {
    // Looked up on first use and then kept; while there is no factory, each call tries again.
    if (!_factory)
        _factory = ObjectFactory::GetFactory();
    if (!_factory || !hero || hero->get("ability_played"_k).truthy() || hero->get("pending_ability_id"_k).number() <= 0)
        return;
    const AlliancePrizeCaveAbilityDef* ability =
        AlliancePrizeCaveAbilityDef::Get(hero->get("pending_ability_id"_k).integer());
    const CustomHeroDefinition* definition = CustomHeroDefinition::Get(hero->get("hero_id"_k).integer());
    const std::string abilityUid = ability ? ability->uid() : std::string();
    const std::string heroUid = definition ? definition->uid() : std::string();
    const AlliancePrizeCaveAbilityAnimationSetDef* row =
        AlliancePrizeCaveAbilityAnimationSetDef::Find(abilityUid, heroUid);
    if (!row) {
        log::warning("Cannot find animation with ability uid %s and hero uid %s", abilityUid, heroUid);
        return;
    }
    // A rate of zero or less counts as unset, and the fps field is then left out.
    playOnce(object, row->animation(), row->anim_fps() > 0 ? std::optional(row->anim_fps()) : std::nullopt);
    if (!row->audio().empty()) {
        const SoundEntry sound = SoundDefinition{.file = row->audio(), .group = AUDIOGROUP::SFX, .volume = 1};
        // A sound with an offset goes through later, so shutdown silences it if it has not started
        // yet.
        if (const std::optional<double> offset = row->audio_offset())
            later(*offset, [sound] { AudioEngine::GetInstance().playSound(sound); });
        else
            AudioEngine::GetInstance().playSound(sound);
    }
    const Value targets = hero->get("targets"_k);
    // The animation and sound have already started here; only the target reactions are skipped.
    if (!targets.isTable()) {
        log::warning("Hero ability %s doesn't have targets", hero->get("pending_ability_id"_k));
        return;
    }
    handleTargets(hero->toTable(), targets, Value(row));
}

// The animation set must hold a valid row, since it is dereferenced unchecked; play_hero_action
// returns early when it finds none.
void APCActionPlay::handleTargets(const Value& hero, const Value& targets, const Value& animationSet) {
    const auto* row = animationSet.as<const AlliancePrizeCaveAbilityAnimationSetDef>().get();
    const AlliancePrizeCaveSettings& settings = AlliancePrizeCaveSettings::Get();
    // The map sorts by type number, so attacks are handled first, then heals, buffs and stamina.
    // Within a type the targets keep their given order.
    std::map<int, std::vector<Value>> byType;
    for (const Value& target : targets.items())
        byType[target["type"_k].integer()].push_back(target);
    for (const auto& [type, group] : byType) {
        for (const Value& target : group) {
            const Target resolved = resolve(target);
            const double amount = target["amount"_k].number();
            // Heals on heroes are noted at once under the healer's user id, before the object
            // check, so a target that is not on the scene gets the entry too. A later heal from
            // the same healer replaces the earlier amount.
            if (type == HEAL && !target["slot_id"_k].isPresent() && resolved.record) {
                Ref<Watcher> heals = resolved.record->get("heals"_k).as<Watcher>();
                if (!heals) {
                    heals = make<Watcher>();
                    resolved.record->set("heals"_k, heals);
                }
                const std::string source = hero["user_id"_k].toString();
                heals->set(Key(source), Value{{"amount", amount}});
            }
            if (!resolved.object)
                continue;
            const Ref<SceneCharacter> object = resolved.object;
            const Ref<Watcher> record = resolved.record;
            switch (type) {
            case ATTACK: {
                object->playEffect(type);
                // The row's own landing time wins if it is above zero; otherwise the settings'
                // default applies.
                const double landing =
                    row->landing_time() > 0 ? row->landing_time() : settings.DEFAULT_HERO_ATTACK_LANDING_TIME;
                later(landing, [object, record, amount, row, &settings] {
                    object->showFlyText(amount, settings.DAMAGED_TEXT_Y, DAMAGED_COLOR);
                    playParticle(object, row->scene_effect("attack"_k));
                    // Damage is capped at full health: 90 taken plus a hit of 30 with hp_max 100
                    // gives 100, not 120.
                    if (record)
                        record->set("damage_taken"_k, std::min(record->get("damage_taken"_k).number() + amount,
                                                               record->get("hp_max"_k).number()));
                });
                break;
            }
            case HEAL:
                object->playEffect(type);
                later(kSupportLanding, [object, record, amount, row, &settings] {
                    object->showFlyText(amount, settings.OTHER_TEXT_Y, HEALED_COLOR);
                    playParticle(object, row->scene_effect("heal"_k));
                    // Healing lowers the damage taken and stops at zero: 20 taken and a heal of 50
                    // leaves 0.
                    if (record)
                        record->set("damage_taken"_k, std::max(record->get("damage_taken"_k).number() - amount, 0.0));
                });
                break;
            case BUFF:
                // A buff has no delay and no number. Its condition is set on the object's own
                // data, not on the record, and a target without a condition id shows nothing.
                if (target["condition_id"_k].isPresent()) {
                    if (const Ref<Watcher> conditions = object->data()->get("condition_ids"_k).as<Watcher>()) {
                        const std::string condition = target["condition_id"_k].toString();
                        conditions->set(Key(condition), true);
                    }
                    playParticle(object, row->scene_effect("buff"_k));
                }
                break;
            case GAIN_STAMINA:
                object->playEffect(type);
                later(kSupportLanding, [object, record, amount, row, &settings] {
                    object->showFlyText(amount, settings.OTHER_TEXT_Y, GAIN_STAMINA_COLOR);
                    playParticle(object, row->scene_effect("stamina"_k));
                    // Stamina is stored as the amount used, so a gain subtracts: 3 used and a gain
                    // of 5 leaves 0.
                    if (record)
                        record->set("stamina_used"_k, std::max(record->get("stamina_used"_k).number() - amount, 0.0));
                });
                break;
            default: break;
            }
        }
    }
}

} // namespace veldrane
