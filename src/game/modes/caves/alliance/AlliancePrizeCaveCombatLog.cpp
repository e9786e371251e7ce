/*
 * Turns cave events into localized, coloured lines and keeps those of the latest rounds in an
 * observable list. updateLog gets the lines from LinesOf, has updateOldLogs trim and count, and
 * then appends them. _roundCounts holds the number of lines for each kept round, in the order of
 * _lines, and _round is the running round's position in it, counted from 1. The three have to
 * change together, or trimming takes lines from the wrong round.
 */
#include "game/modes/caves/alliance/AlliancePrizeCaveCombatLog.h"

#include "base/Log.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/modes/caves/alliance/APCActionPlay.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveDef.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveRteHelper.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveSheets.h"

#include <algorithm>

namespace veldrane {

namespace {

using Rte = AlliancePrizeCaveRteHelper;
using Line = AlliancePrizeCaveCombatLog::Line;

// The presence check keeps a participant without a user, such as a monster, from being compared by
// a number it does not have. Without a current empire nobody is the player.
bool isOwn(const Value& participant) {
    const Ref<Empire> empire = Empire::current();
    return empire && participant["user_id"_k].isPresent() && participant["user_id"_k].integer64() == empire->user_id();
}

// The player comes first, then a slot marks a monster as red, and everyone else is white.
std::string colourOf(const Value& participant) {
    if (isOwn(participant))
        return "yellow";
    return participant["slot_id"_k].isPresent() ? "red" : "white";
}

// A slot decides for a monster before anything else, and the payload supplies the cave and level
// to look it up in. A user is "you", then the given name, then the id: user 42 without a name
// becomes "Empire.42". A participant with none of these has an empty name.
std::string nameOf(const Value& participant, const Value& payload) {
    if (participant["slot_id"_k].isPresent()) {
        const AlliancePrizeCaveDef* cave = AlliancePrizeCaveDef::Get(payload["cave_id"_k].integer());
        const AlliancePrizeCaveMonsterDef* monster =
            cave ? cave->getMonsterAtSlot(payload["level_id"_k], participant["slot_id"_k].integer()) : nullptr;
        return monster ? localize(monster->getName()) : std::string("Monster");
    }
    if (isOwn(participant))
        return localize("battle_report_you");
    if (participant["name"_k].isPresent())
        return Hero::DisplayName(participant["name"_k].text());
    if (!participant["user_id"_k].isPresent())
        return {};
    return "Empire." + participant["user_id"_k].toString();
}

std::string abilityName(const Value& id) {
    const AlliancePrizeCaveAbilityDef* ability = AlliancePrizeCaveAbilityDef::Get(id.integer());
    return ability ? localize(ability->getName()) : std::string();
}

/// The target's own record, for its name and colour: a monster by its slot, a hero by its user.
Value participantOf(const Value& target) {
    if (target["slot_id"_k].isPresent())
        return Value{{"slot_id", target["slot_id"_k]}};
    return Value{{"user_id", target["user_id"_k]}, {"name", target["name"_k]}};
}

std::optional<Line> targetLine(const Value& actor, const Value& target, const Value& payload) {
    const Value aimed = participantOf(target);
    const std::string actorName = nameOf(actor, payload);
    const std::string targetName = nameOf(aimed, payload);
    // The state is judged before the type, so a missed or evaded heal reads as missed or evaded. A
    // miss takes the actor's colour, an evasion that of the target who evaded.
    const int state = target["state"_k].integer();
    if (state == APCActionPlay::MISSED)
        return Line{localize("apc_log_action_result_missed", {{"actor", actorName}, {"target", targetName}}),
                    colourOf(actor)};
    if (state == APCActionPlay::EVADED)
        return Line{localize("apc_log_action_result_evaded", {{"target", targetName}, {"actor", actorName}}),
                    colourOf(aimed)};
    const Value amount = target["amount"_k];
    switch (target["type"_k].integer()) {
    case APCActionPlay::ATTACK:
        return Line{
            localize("apc_log_action_attack", {{"actor", actorName}, {"amount", amount}, {"target", targetName}}),
            colourOf(actor)};
    case APCActionPlay::HEAL:
        return Line{localize("apc_log_action_heal", {{"actor", actorName}, {"amount", amount}, {"target", targetName}}),
                    colourOf(actor)};
    case APCActionPlay::BUFF:
        return Line{localize("apc_log_action_buff", {{"actor", actorName},
                                                     {"ability", abilityName(target["ability_def_id"_k])},
                                                     {"target", targetName}}),
                    colourOf(actor)};
    // Coloured by the one who gains the stamina, unlike a heal, which takes the colour of its
    // actor.
    case APCActionPlay::GAIN_STAMINA:
        return Line{
            localize("apc_log_action_gain_stamina", {{"actor", actorName}, {"amount", amount}, {"target", targetName}}),
            colourOf(aimed)};
    // Other types give no line, and roundLines leaves them out.
    default: return std::nullopt;
    }
}

// Lists the round by kind and not by actor: the heroes' immediate buffs, their attacks, everything
// the monsters did, and then the rest of the heroes' effects. A hero who attacks and heals
// therefore has the attack above the monsters' lines and the heal below them.
std::vector<Line> roundLines(const Value& payload) {
    std::vector<Line> lines;
    const auto pass = [&](const Value& actors, const auto& takes) {
        for (const Value& actor : actors.items()) {
            for (const Value& target : actor["targets"_k].items()) {
                if (!takes(target))
                    continue;
                if (std::optional<Line> line = targetLine(actor, target, payload))
                    lines.push_back(std::move(*line));
            }
        }
    };
    const auto typeOf = [](const Value& target) { return target["type"_k].integer(); };
    pass(payload["heroes"_k],
         [&](const Value& target) { return typeOf(target) == APCActionPlay::BUFF && target["immediate"_k].truthy(); });
    pass(payload["heroes"_k], [&](const Value& target) { return typeOf(target) == APCActionPlay::ATTACK; });
    pass(payload["monsters"_k], [](const Value&) { return true; });
    // The exact remainder of the two earlier hero passes, so no target is listed twice. A new
    // condition above has to be excluded here too. Heroes' targets without a type are dropped,
    // while the monsters' pass takes any target.
    pass(payload["heroes"_k], [&](const Value& target) {
        return target["type"_k].isPresent() && typeOf(target) != APCActionPlay::ATTACK &&
               !(typeOf(target) == APCActionPlay::BUFF && target["immediate"_k].truthy());
    });
    return lines;
}

} // namespace

void AlliancePrizeCaveCombatLog::init() {
    _lines = make<Watcher>(Value::list());
}

// known tells a recognized event from others even when it gives no lines, as a round's end may. A
// round's start is expected but not logged, so it comes back as not known without a warning.
std::vector<Line> AlliancePrizeCaveCombatLog::LinesOf(std::string_view event, const Value& payload, bool& known) {
    known = true;
    // For these events the payload is itself the participant, which is why nameOf gets it in both
    // places.
    const auto player = [&](std::string_view key, Value values = Value::map()) {
        values.set("player"_k, nameOf(payload, payload));
        return std::vector<Line>{{localize(std::string(key), values), colourOf(payload)}};
    };
    if (event == Rte::EVENT_TYPE_HERO_ENTER)
        return player("apc_log_hero_enter");
    if (event == Rte::EVENT_TYPE_HERO_LEAVE)
        return player("apc_log_hero_leave");
    if (event == Rte::EVENT_TYPE_HERO_SELECT_ABILITY) {
        const AlliancePrizeCaveAbilityDef* ability =
            AlliancePrizeCaveAbilityDef::Get(payload["pending_ability_id"_k].integer());
        // The item wording depends on the ability having use costs, not on its is_item field. An
        // id without a definition gets the plain wording.
        const bool item = ability && !ability->use_costs().empty();
        return player(item ? "apc_log_select_item_ability" : "apc_log_select_ability",
                      Value{{"ability", abilityName(payload["pending_ability_id"_k])}});
    }
    if (event == Rte::EVENT_TYPE_LEVEL_START)
        return {{localize("apc_log_level_start", {{"level", payload["level_id"_k]}}), "white"}};
    if (event == Rte::EVENT_TYPE_LEVEL_COMPLETE)
        return {{localize("apc_log_level_complete", {{"level", payload["level_id"_k]}}), "white"}};
    if (event == Rte::EVENT_TYPE_ROUND_COMPLETE)
        return roundLines(payload);
    if (event != Rte::EVENT_TYPE_ROUND_START)
        log::warning("Unrecognized APC RTE event ID: \"%s\". Ignoring.", event);
    known = false;
    return {};
}

void AlliancePrizeCaveCombatLog::updateLog(std::string_view event, const Value& payload) {
    bool known = false;
    const std::vector<Line> lines = LinesOf(event, payload, known);
    const bool roundComplete = event == Rte::EVENT_TYPE_ROUND_COMPLETE;
    // A round's end without lines must still go on, since updateOldLogs moves to the next round
    // with it.
    if (lines.empty() && !roundComplete)
        return;
    updateOldLogs(lines.size(), roundComplete);
    for (const Line& line : lines)
        _lines->append(Value{{"text", line.text}, {"color", line.color.empty() ? std::string("white") : line.color}});
}

// Trimming waits for the first logged event of a new round. With a limit of 2, the end of round
// two makes _round 3 and both rounds stay visible; the next event drops the first round, which
// brings _round back to 2, and is counted in the second place.
void AlliancePrizeCaveCombatLog::updateOldLogs(std::size_t added, bool roundComplete) {
    if (_round > std::max(ROUND_LOG_LIMIT, 1))
        removeOldestRoundLogs();
    // Makes room for the running round before it is indexed; a round that has logged nothing so
    // far starts at 0.
    if (_roundCounts.size() < static_cast<std::size_t>(_round))
        _roundCounts.resize(static_cast<std::size_t>(_round), 0);
    // Counted before _round moves on, so the lines of a round's end belong to the round that ends.
    _roundCounts[static_cast<std::size_t>(_round) - 1] += added;
    if (roundComplete)
        ++_round;
}

// With counts of 5 and 3 and _round at 3, the first five lines go, the counts become just 3, and
// _round becomes 2.
void AlliancePrizeCaveCombatLog::removeOldestRoundLogs() {
    if (_roundCounts.empty())
        return;
    // Never asks for more lines than the list holds.
    const std::size_t oldest = std::min(_roundCounts.front(), _lines->size());
    // Each removal moves the next line to the front, so the index stays 0.
    for (std::size_t removed = 0; removed < oldest; ++removed)
        _lines->remove(0);
    _roundCounts.erase(_roundCounts.begin());
    --_round;
}

} // namespace veldrane
