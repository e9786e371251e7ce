#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityMoves.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/TextBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

constexpr std::string_view kMarkClass = "AllianceBattleMark";
constexpr double kMarkLifetime = 86400;
constexpr int kUserHardCap = 15;
constexpr int kHeroCaptured = 1;
constexpr int kHeroDead = 2;
/// The mark list shows what the scouts know of each target: its hero, its moves and its truce, and, while a boost of
/// its kind runs, how far the target moved and how long its truce lasts.
constexpr const char* kIntelligenceGates[] = {"BattleMarkingHeroCapturedFeature", "BattleMarkingTeleportFeature",
                                              "BattleMarkingPeaceShieldFeature", "BattleMarkingTeleportV2Feature",
                                              "BattleMarkingTruceV2Feature"};
/// A move that ends within this many tiles of where the city stood when it was marked is a short one.
constexpr int kNearMove = WorldLayout::kChunkWidth;
/// A truce with at most this long left reads as short, one with at most the second as of medium length.
constexpr double kShortTruce = 8 * 3600;
constexpr double kMediumTruce = 24 * 3600;

const std::string kNotMember = "alliance_error_not_member";
const std::string kNoMark = "battle_mark_error_not_found";

struct Target {
    Value alliance;
    std::string key;
};

/// The mark that the call names, of the caller's alliance. Its key is made of the ids as numbers, so that however
/// the client spells them one city has one mark.
Target targetOf(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    return {alliance, alliance["id"].text() + "." + std::to_string(call.integer("marked_user_id")) + "." +
                          std::to_string(call.integer("marked_empire_id")) + "." +
                          std::to_string(call.integer("marked_city_id"))};
}

std::vector<Value> unexpiredMarks(Call& call, const Value& alliance) {
    std::vector<Value> marks;
    for (const Value& mark : call.kingdom.records("battle_mark", alliance["id"].text() + "."))
        if (mark["expiry_time"].number() > call.now)
            marks.push_back(mark);
    return marks;
}

/// Every member holds the alliance's marks as records of their own.
void shareMark(Call& call, const Value& alliance, const std::string& key, const Value& mark) {
    sendToMembers(call, alliance, kMarkClass, key, mark);
}

Value markOf(Call& call, const Target& target) {
    Value mark = call.kingdom.record("battle_mark", target.key);
    require(mark.isPresent() && mark["expiry_time"].number() > call.now, kNoMark);
    return mark;
}

/// A mark as members hold it, with the target's name and tile for the mark list.
Value fieldsOf(const Value& mark) {
    return {{"expiry_time", mark["expiry_time"]}, {"owner_user_id", mark["owner_user_id"]},
            {"placed_time", mark["placed_time"]}, {"comment", mark["comment"]},
            {"empire_name", mark["empire_name"]}, {"alliance_tag", mark["alliance_tag"]},
            {"province_id", mark["province_id"]}, {"chunk_id", mark["chunk_id"]},
            {"tile_id", mark["tile_id"]}};
}

/// Where the marked empire's hero is: in a prison, dead, out with a march or at home.
std::string heroStatusOf(Call& call, const Value& mark) {
    Player* target = playerOf(call, mark["target_user_id"].integer());
    if (!target)
        return "city";
    const int status = target->record("hero", std::to_string(activeHeroId(*target)))["status"].integer(0);
    if (status == kHeroCaptured)
        return "captured";
    if (status == kHeroDead)
        return "executed";
    for (const auto& [key, army] : target->records("army").fields())
        if (army["hero_id"].integer() == 1)
            return "marched";
    return "city";
}

/// How long the marked empire's truce has left now; absent when no truce shields it.
std::optional<double> truceLeft(Call& call, const Value& mark) {
    Player* target = playerOf(call, mark["target_user_id"].integer());
    if (!target)
        return std::nullopt;
    std::optional<double> left;
    for (const auto& [key, record] : target->records("citybuff").fields())
        if (call.findRow("Buff", "id", record["buff_id"])["type"] == "Truce" && record["end_time"].number() > call.now)
            left = std::max(left.value_or(0), record["end_time"].number() - call.now);
    return left;
}

std::string truceLength(std::optional<double> left) {
    if (!left)
        return "inactive";
    if (*left <= kShortTruce)
        return "low";
    return *left <= kMediumTruce ? "medium" : "high";
}

using WorldLayout::Place;

/// Where the marked city stood when it was marked: as the mark noted it, or for a mark that did not, where its first
/// move since began.
Place markedPlace(const Value& mark, const std::vector<CityMoves::Move>& moves) {
    const Value at = mark["target_place"];
    if (at.isTable())
        return {at["province_id"].integer(), at["chunk_id"].integer(), at["tile_id"].integer()};
    return moves.front().from;
}

/// How far the marked city has moved from where it was marked: into another province, or a short or a long way
/// within its own, with the bearing in degrees clockwise from north.
void addMoveDetail(Value& intelligence, const Place& from, const Place& to) {
    intelligence.set("teleportprovince", to.province);
    if (from.province != to.province) {
        intelligence.set("teleportrange", "province");
        return;
    }
    const WorldLayout::Point start = WorldLayout::pointOf(from);
    const WorldLayout::Point end = WorldLayout::pointOf(to);
    intelligence.set("teleportrange", WorldLayout::distance(start, end) <= kNearMove ? "near" : "far");
    // The map's rows run southward.
    const double degrees = std::atan2(end.x - start.x, start.y - end.y) * 180 / std::numbers::pi;
    intelligence.set("bearing", std::lround(std::fmod(degrees + 360, 360)) % 360);
}

/// What the alliance's scouts know of the marked city: where its hero is, whether the city has moved since it was
/// marked and whether a truce shields it. How far the city went and how long its truce lasts are told only while the
/// player's boost of that kind runs.
Value intelligenceOf(Call& call, const Value& mark) {
    const int user = mark["target_user_id"].integer();
    const int city = mark["target_city_id"].integer(Value(kCityKey).integer());
    const std::vector<CityMoves::Move> moves =
        CityMoves::after(call.kingdom, user, city, mark["target_moves"].integer());
    const std::optional<double> truce = truceLeft(call, mark);
    Value intelligence = {{"comment", mark["comment"]},
                          {"herostatus", heroStatusOf(call, mark)},
                          {"teleported", moves.empty() ? "inactive" : "active"},
                          {"peaceshield", truce ? "active" : "inactive"}};
    if (!moves.empty() && bonusValue(call, "battle_mark_teleport_boost") > 0)
        addMoveDetail(intelligence, markedPlace(mark, moves), moves.back().to);
    if (bonusValue(call, "battle_mark_truce_boost") > 0)
        intelligence.set("peaceshieldduration", truceLength(truce));
    return intelligence;
}

Value addMark(Call& call) {
    const Target target = targetOf(call);
    const int targetUser = call.integer("marked_user_id");
    Player* marked = playerOf(call, targetUser);
    const std::string cityKey = std::to_string(call.integer("marked_city_id"));
    require(marked && marked->record("empire", std::to_string(call.integer("marked_empire_id"))).isPresent() &&
                marked->record("city", cityKey).isPresent(),
            "battle_mark_error_no_city");
    requireHostileAct(call, *marked, {.act = HostileAct::BattleMark});
    // The mark stands where the marked city stands, whatever tile the client names.
    const Value at = marked->record("city", cityKey)["map"];
    const std::vector<Value> marks = unexpiredMarks(call, target.alliance);
    int own = 0;
    for (const Value& mark : marks)
        own += mark["owner_user_id"].integer() == call.player.id() ? 1 : 0;
    const int ownLimit = std::min(kUserHardCap, static_cast<int>(constant(call, "MAX_USER_BATTLE_MARKS").integer(5)));
    require(own < ownLimit, "battle_mark_error_user_limit");
    require(std::ssize(marks) < constant(call, "MAX_ALLIANCE_BATTLE_MARKS").integer(20),
            "battle_mark_error_alliance_limit");
    const Value stored = call.kingdom.set(
        "battle_mark", target.key,
        {{"key", target.key},
         {"expiry_time", call.now + kMarkLifetime},
         {"owner_user_id", call.player.id()},
         {"placed_time", call.now},
         {"comment", TextBounds::bounded(TextBounds::kBattleMarkComment, call.params["comment"].text())},
         {"target_user_id", targetUser},
         {"target_city_id", call.integer("marked_city_id")},
         // Where the city stands now, and how often it has moved before: the
         // scouts tell of the moves after these.
         {"target_place",
          {{"province_id", at["province_id"]}, {"chunk_id", at["chunk_id"]}, {"tile_id", at["tile_id"]}}},
         {"target_moves", CityMoves::latest(call.kingdom, targetUser, call.integer("marked_city_id"))},
         {"empire_name", nameOf(call, targetUser)},
         {"alliance_tag", allianceOf(call, targetUser)["tag"].text()},
         {"province_id", at["province_id"]},
         {"chunk_id", at["chunk_id"]},
         {"tile_id", at["tile_id"]}});
    shareMark(call, target.alliance, target.key, fieldsOf(stored));
    return Value::map();
}

/// A refresh pins the mark anew, so its city must still be one that may be marked: not a city that has since joined
/// the alliance. A removal or a comment asks nothing of the city, so that a mark left on a new ally can be taken down.
Value refreshMark(Call& call) {
    const Target target = targetOf(call);
    Value mark = markOf(call, target);
    if (const Player* marked = playerOf(call, mark["target_user_id"].integer()))
        requireHostileAct(call, *marked, {.act = HostileAct::BattleMark});
    mark.set("expiry_time", call.now + kMarkLifetime);
    shareMark(call, target.alliance, target.key, fieldsOf(mark));
    return Value::map();
}

Value removeMark(Call& call) {
    const Target target = targetOf(call);
    markOf(call, target);
    call.kingdom.remove("battle_mark", target.key);
    shareMark(call, target.alliance, target.key, Value());
    return Value::map();
}

Value changeComment(Call& call) {
    const Target target = targetOf(call);
    Value mark = markOf(call, target);
    const std::string comment = TextBounds::bounded(TextBounds::kBattleMarkComment, call.params["comment"].text());
    mark.set("comment", comment);
    shareMark(call, target.alliance, target.key, fieldsOf(mark));
    return comment;
}

Value markInfo(Call& call) {
    const Target target = targetOf(call);
    return intelligenceOf(call, markOf(call, target));
}

/// Also notes that the member has seen the list, so that no mark counts as new any more.
Value allMarksInfo(Call& call) {
    const Value alliance = allianceOf(call, call.player.id());
    require(alliance.isPresent(), kNotMember);
    Value member = memberOf(call, alliance, call.player.id());
    member.set("last_battlemark_access_ts", call.now);
    call.kingdom.set("alliance_member", alliance["id"].text() + "." + std::to_string(call.player.id()), member);
    call.player.pushEvent("EVENT_ALLIANCE_UPDATE", {{"last_battlemark_access_ts", call.now}});
    Value all = Value::map();
    for (const Value& mark : call.kingdom.records("battle_mark", alliance["id"].text() + "."))
        if (mark["expiry_time"].number() > call.now)
            all.set(Key(mark["key"].text()), intelligenceOf(call, mark));
    return all;
}

void openIntelligence(Call& call, Value&) {
    if (call.player.isBot())
        return;
    const Value gates = call.player.record("GameFeatureCohort", "Global");
    if (std::ranges::all_of(kIntelligenceGates, [&](const char* gate) { return gates[gate].truthy(); }))
        return;
    Value on = Value::map();
    for (const char* gate : kIntelligenceGates)
        on.set(gate, call.now);
    call.player.set("GameFeatureCohort", "Global", on);
}

} // namespace

namespace Alliances {

void shareMarksWith(Call& call, const Value& alliance, Player& player, bool joined) {
    for (const Value& mark : call.kingdom.records("battle_mark", alliance["id"].text() + ".")) {
        if (joined && mark["expiry_time"].number() > call.now)
            player.set(kMarkClass, mark["key"].text(), fieldsOf(mark));
        else if (!joined)
            player.remove(kMarkClass, mark["key"].text());
    }
}

} // namespace Alliances

void addBattleMarkRules(Rules& rules) {
    rules.actions["alliance_battle_mark/add_battle_mark"] = addMark;
    rules.actions["alliance_battle_mark/refresh_battle_mark"] = refreshMark;
    rules.actions["alliance_battle_mark/remove_battle_mark"] = removeMark;
    rules.actions["alliance_battle_mark/update_battle_mark_comment"] = changeComment;
    rules.actions["alliance_battle_mark/get_battle_mark_info"] = markInfo;
    rules.actions["alliance_battle_mark/get_all_battle_mark_info"] = allMarksInfo;
    rules.onLogin.push_back(openIntelligence);
}

} // namespace veldrane::sandbox
