/*
 * Decides who holds a province's wonder and who rules the province through it. A rally is vetted
 * by requireRallyTarget and fought by fightForWonder against a guard built from the content; crown
 * then carries out the change of hands. The outcome is spread over several records that must
 * agree: the kingdom's "wonder" and "realm" rulers by province, the wonder's "tile" with its
 * shield, and the king's own "provincetitle". Since crown overwrites these, it reads the ruler and
 * the holder before it writes theirs.
 */
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/Wonders.h"

#include <string>

namespace veldrane::sandbox::Wonders {
namespace {

using namespace WorldLayout;
using Alliances::allianceOf;

/// The guard of a wonder when the content names none: swordsmen.
constexpr const char* kDefaultGuard = "unit_swordsman:100";
/// How long a wonder is shielded from rallies after it changes hands, when the content says nothing.
constexpr double kDefaultProtectionSeconds = 4 * 3600;
/// The reports of a wonder taken and of a reign ended, as the client's report documents number them.
constexpr int kWonderOccupied = 5;
constexpr int kWonderTitleEnded = 7;

// The constant may be absent from the sheet, so callers bring their own fallback: guardOf tests
// isPresent, and crown passes a default to number.
Value worldConstant(Call& call, const char* key) {
    return call.content.sheet("WorldSheetConstants")[key];
}

/// The troops that guard every wonder, from the content's "uid:count" list.
Value guardOf(Call& call) {
    // Troops are keyed by the unit's id, while the list names units by uid, so each entry goes
    // through the Unit sheet.
    const Value listed = worldConstant(call, "WONDER_GUARD_UNITS");
    const std::string list = listed.isPresent() ? listed.text() : kDefaultGuard;
    Value troops = Value::map();
    std::size_t start = 0;
    while (start < list.size()) {
        // With no further comma, find gives npos and min turns it into the list's length. For
        // "unit_swordsman:100" end is 18, the colon sits at 14, and start becomes 19, which ends
        // the loop.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string entry = list.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        // An entry without a colon, or with a uid that the Unit sheet does not have, is passed
        // over without an error; a list made up of such entries gives an empty guard.
        if (colon != std::string::npos)
            if (const Value unit = call.findRow("Unit", "uid", Value(entry.substr(0, colon))); unit.isPresent())
                troops.set(unit["id"].text(), Value(entry.substr(colon + 1)).number());
        start = end + 1;
    }
    return troops;
}

/// The king's title of a kingdom: the first ruler's title of the plain kingdoms' category.
Value kingTitle(Call& call) {
    for (const Value& row : call.content.sheet("WonderBuff").items())
        if (row["ruler"].integer(0) == 1 && row["category"] == "normal")
            return row;
    // Without such a row the title is empty, and crown then records a ruler that has no title_id
    // and gives the player no "provincetitle".
    return {};
}

// Province 1 and title 12 give "1.12". The method dethrone builds the same key by hand from the
// ruler's stored title_id, so both must keep one format or the old title would stay with its king.
std::string titleKey(int province, const Value& title) {
    return std::to_string(province) + "." + title["id"].text();
}

// A province without a row in the names sheet falls back to the general text key for a wonder.
Value nameKeyOf(Call& call, int province) {
    const Value name = call.findRow("WonderNames", "id", nameIdOf(province));
    return name.isPresent() ? name["name"] : Value("tile_overlay_wonder");
}

/// The king before learns that its reign is over: which title, over which wonder, since when, and who took the wonder.
void fileTitleEndedReport(Call& call, int kingId, const Value& ruler, const Value& title, const Place& place,
                          const Value& alliance) {
    const Value location = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    const Value nameKey = nameKeyOf(call, place.province);
    // The king named in the report is the call's player, who has just won; kingId is the one who
    // lost the title and receives it.
    const std::string king = Alliances::nameOf(call, call.player.id());
    const Value subject = {
        {"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}, {"wonder_name", nameKey}};
    const Value preview = {
        {"title", "wondertitlereport_title"},     {"title_data", Value::map()},
        {"subject", "wondertitlereport_subject"}, {"subject_data", subject},
        {"body", "wondertitlereport_body"},       {"body_data", {{"tag", alliance["tag"].text()}, {"name", king}}},
    };
    const Value payload = {{"title", title["rank_title"]},
                           {"location", location},
                           {"wonder_name", nameKey},
                           {"held_since", ruler["won_ts"]},
                           {"alliance_name", alliance["name"].text()},
                           {"alliance_tag", alliance["tag"].text()},
                           {"king_name", king}};
    fileReportOfType(call.kingdom, call.now, kingId, kWonderTitleEnded, preview, payload);
}

/// The king before loses the title that ruling the province gave, and is told so unless it takes the wonder back
/// itself; the map shows its city without it.
void dethrone(Call& call, const Value& ruler, const Place& place, const Value& alliance) {
    Player* king = call.kingdom.player(ruler["king_user_id"].integer());
    if (!king)
        return;
    const std::string key = std::to_string(place.province) + "." + ruler["title_id"].text();
    // Both the event and the report hang on the title still being in the player's records, so a
    // king who was crowned without one hears nothing here.
    if (king->record("provincetitle", key).isPresent()) {
        king->remove("provincetitle", key);
        king->pushEvent("EVENT_EMPIRE_TITLE_CHANGED", {{"province_id", place.province}});
        if (king->id() != call.player.id())
            fileTitleEndedReport(call, king->id(), ruler, call.findRow("WonderBuff", "id", ruler["title_id"]), place,
                                 alliance);
    }
}

// Does nothing for an unknown player or a city without a place on the map. It has to run after the
// title records have changed, or the tile would go out before the change it is meant to show.
void publishCityOf(Kingdom& kingdom, int userId, double now) {
    if (const Player* player = kingdom.player(userId))
        if (const Value map = player->record("city", kCityKey)["map"]; map.isTable())
            publishTile(kingdom, {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()},
                        now);
}

/// Every member of the alliance that took the wonder hears of it: which wonder, where, the new king, and until when the
/// wonder is shielded.
void fileWonderReports(Call& call, const Place& place, const Value& alliance, const std::string& king,
                       double shieldEnd) {
    const std::string nameKey = nameKeyOf(call, place.province).text();
    const Value location = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    const Value subject = {
        {"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}, {"wonder_name", nameKey}};
    const Value preview = {
        {"title", "wonderreport_title"},     {"title_data", {{"tag", alliance["tag"].text()}}},
        {"subject", "wonderreport_subject"}, {"subject_data", subject},
        {"body", "wonderreport_body"},       {"body_data", {{"name", king}}},
    };
    const Value payload = {{"location", location},
                           {"wonder_name", nameKey},
                           {"alliance_name", alliance["name"].text()},
                           {"alliance_tag", alliance["tag"].text()},
                           {"king_name", king},
                           {"protection_end_time", shieldEnd}};
    // The preview and the payload are the same for the whole alliance, so they are built once and
    // filed under each member's id.
    for (const Value& member : Alliances::membersOf(call, alliance))
        fileReportOfType(call.kingdom, call.now, member["user_id"].integer(), kWonderOccupied, preview, payload);
}

} // namespace

bool isWonder(const Value& tile) {
    return tile["overlay"].integer() == static_cast<int>(Overlay::Wonder);
}

int holderOf(Kingdom& kingdom, const Place& place) {
    return kingdom.record("wonder", std::to_string(place.province))["alliance_id"].integer(0);
}

// An unheld wonder has holder 0. The test for own > 0 keeps a player without an alliance from
// being taken for its holder.
bool heldByOwnAlliance(Call& call, const Place& place) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    return own > 0 && holderOf(call.kingdom, place) == own;
}

// The order of the checks decides which error the client gets when several apply: membership
// first, then the own wonder, then the shield.
void requireRallyTarget(Call& call, const Value& tile) {
    require(allianceOf(call, call.player.id()).isPresent(), "alliance_error_not_member");
    const Place place{tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    require(!heldByOwnAlliance(call, place), "marchcontroller_invalid_target");
    // A tile without an end time counts as unshielded, and the shield is already down at the very
    // moment it ends: an end of 1000 no longer protects at 1000.
    require(tile["protection_end_time"].number(0) <= call.now, "alliancewar_error_wonder_protected");
}

// The holder comes from the wonder's record and the king from the rulers' record. The king's name
// is left blank when the holding alliance is not found, even if a ruler is still recorded. The
// user_id is 0 because the guard belongs to no player.
Value defenderSide(Call& call, const Place& place) {
    const Value wonder = call.kingdom.record("wonder", std::to_string(place.province));
    const Value ruler = call.kingdom.record("realm", "rulers")[std::to_string(place.province)];
    const Value holder = call.kingdom.record("alliance", wonder["alliance_id"].text());
    const Value tile = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    return {{"alliance", holder["name"].text()},
            {"alliance_tag", holder["tag"].text()},
            {"empire", holder.isPresent() ? ruler["king_name"].text() : std::string()},
            {"city", ""},
            {"province_id", place.province},
            {"home_province_id", place.province},
            {"tile", tile},
            // The wonder's name, by the province's record of it.
            {"wonder_id", place.province},
            {"user_id", 0}};
}

Battle fightForWonder(Call& call, const Value& troops, const Place& place, const std::vector<int>& allies, int hero) {
    // The guard is built anew from the content for each battle, and its losses are written
    // nowhere, so a failed rally does not weaken it for the next one.
    const Value guard = guardOf(call);
    const TileFight fight{.place = place,
                          .targetType = "wonder",
                          .attackers = troops,
                          .defenders = guard,
                          .allies = allies,
                          .attackerHero = hero};
    const TileBattle battle = battleOnTile(call, fight);
    // The report is made from the same fight and battle that decide the return value, so what the
    // members read matches the outcome.
    reportTileBattle(call, fight, battle);
    // The guard is the wonder's own and stands whole again for the next rally.
    return {battle.clash.outcome, troopsLeft(troops, battle.attackersLost), Value::map(), battle.attackersLost};
}

// The order of steps carries the meaning here. The old ruler loses the title before the new one
// gets it: if the same player wins the wonder back, both steps use the same key, such as "1.12",
// and the reverse order would leave the king without a title. Cities and reports come last, when
// the records already show the new state.
void crown(Call& call, const Place& place) {
    const Value alliance = allianceOf(call, call.player.id());
    const Value title = kingTitle(call);
    const std::string province = std::to_string(place.province);
    const Value before = call.kingdom.record("realm", "rulers")[province];
    if (before.isTable())
        dethrone(call, before, place, alliance);
    Value ruler{{"king_name", Alliances::nameOf(call, call.player.id())},
                {"king_user_id", call.player.id()},
                {"alliance_name", alliance["name"].text()},
                {"alliance_tag", alliance["tag"].text()},
                {"won_ts", call.now}};
    if (title.isPresent()) {
        ruler.set("title_id", title["id"]);
        call.player.set("provincetitle", titleKey(place.province, title),
                        {{"title_id", title["id"]}, {"rank", 1}, {"uid", title["uid"]}});
        call.player.pushEvent("EVENT_EMPIRE_TITLE_CHANGED", {{"province_id", place.province}});
    }
    // Has to be read before the wonder's record is overwritten below, or it would name the winner.
    // It is 0 when nobody held the wonder, and then no alliance is told of a loss.
    const int lost = holderOf(call.kingdom, place);
    // The map names just this province, so the write counts on set keeping the other provinces'
    // rulers. The wonder's record relies on the same: ownedBy later reads its chunk_id and
    // tile_id, which are not written here.
    Value rulers = Value::map();
    rulers.set(province, ruler);
    call.kingdom.set("realm", "rulers", rulers);
    call.kingdom.set("wonder", province, {{"alliance_id", alliance["id"].integer()}});
    // The shield is a length in seconds that becomes a moment when added to now: with the default
    // of 14400, a win at 1000000 is shielded until 1014400. The tile's copy is the one that
    // requireRallyTarget checks.
    const double shield = worldConstant(call, "WONDER_PROTECTION_SECONDS").number(kDefaultProtectionSeconds);
    call.kingdom.set("tile", tileKey(place),
                     {{"alliance_id", alliance["id"].integer()},
                      {"alliance_tag", alliance["tag"].text()},
                      {"empire_name", ruler["king_name"]},
                      {"protection_end_time", call.now + shield}});
    if (lost > 0)
        call.kingdom.publish(Alliances::topicOf(lost), "EVENT_ALLIANCE_WONDER_REMOVE_NEW",
                             {{"province_id", place.province}});
    call.kingdom.publish(Alliances::topicOf(alliance["id"]), "EVENT_ALLIANCE_WONDER_ADD_NEW",
                         {{"province_id", place.province}, {"protection_end_time", call.now + shield}});
    call.player.pushEvent("EVENT_ALLIANCE_RECEIVED_KINGSHIP");
    // The cities of the king who goes and of the king who comes show their titles anew.
    if (before.isTable() && before["king_user_id"].integer() != call.player.id())
        publishCityOf(call.kingdom, before["king_user_id"].integer(), call.now);
    // The winner's city goes out in either case; the old king's goes out just above when that is
    // somebody else, so a king who retakes the wonder has the city published once.
    publishCityOf(call.kingdom, call.player.id(), call.now);
    fileWonderReports(call, place, alliance, ruler["king_name"].text(), call.now + shield);
}

// The early return matters for id 0: unheld wonders read as 0 in the loop and would otherwise be
// listed as belonging to a player without an alliance.
Value ownedBy(Call& call, int allianceId) {
    Value owned = Value::list();
    if (allianceId <= 0)
        return owned;
    for (const Value& wonder : call.kingdom.records("wonder")) {
        if (wonder["alliance_id"].integer(0) != allianceId)
            continue;
        const Place place{wonder["province_id"].integer(), wonder["chunk_id"].integer(), wonder["tile_id"].integer()};
        // The end of the shield lives on the wonder's tile, not in its own record, so the place is
        // needed to look it up. It is passed on as stored, even when it has gone by.
        owned.push({{"province_id", place.province},
                    {"protection_end_time", call.kingdom.record("tile", tileKey(place))["protection_end_time"]}});
    }
    return owned;
}

// The mark is won_ts, which crown writes; a ruler entered without it does not count as having won.
bool wonByRally(const Value& ruler) {
    return ruler.isTable() && ruler["won_ts"].isPresent();
}

} // namespace veldrane::sandbox::Wonders
