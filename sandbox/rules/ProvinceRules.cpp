#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Territory.h"
#include "sandbox/rules/Wonders.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr double kDay = 86400;
constexpr double kHour = 3600;
/// The realm grid's origin, as the client takes it.
constexpr int kRealmOrigin = 32767;
/// The player's own isolation group, and the two others that the realm overview shows as portals.
constexpr int kHomeGroup = 1;
/// How many tiles a random teleport tries before it gives up on a full province.
constexpr int kRandomTeleportDraws = 500;
/// The kingdom whose lands a guest city may cross only into its wonder's forest; a city at home there goes anywhere.
constexpr int kForestBoundProvince = 2;
constexpr std::string_view kForestBound = "kvk_wonder_forest_teleport";
constexpr std::string_view kRestricted = "restricted_teleport";

enum Status {
    Open = 0,
    Test = 1,
    Locked = 2,
    Private = 3,
    Ancient = 4,
    Decaying = 5,
    SuperWonder = 6,
    BattleArena = 7,
    TreasureKingdom = 8,
    Pending = 9,
    Ready = 10,
    RegionalSuperWonder = 11,
};

/// One province of the realm. The first two are the provinces with tiles; the others exist on the realm overview only.
struct RealmProvince {
    int id;
    std::string_view name;
    int group;
    Status status;
    /// On the realm grid, from its origin.
    int x;
    int y;
    int density;
    /// Days since it opened.
    double ageDays;
    int maxTeleport = 0;
    int wonderNameId = 1;
    int superTitleId = 0;
};

// clang-format off
constexpr RealmProvince kRealm[] = {
    {1, "Ashvale", 1, Open, 0, 0, 2, 120, 0, 1, 118},
    {2, "Duskmoor", 1, Locked, 1, 0, 1, 90, 20, 2, 305},
    {3, "Greywatch", 1, Test, 2, 0, 1, 1},
    {4, "Hollowmere", 1, Private, 0, 1, 1, 40},
    {5, "Ironreach", 1, Ancient, 1, 1, 3, 400, 0, 3},
    {6, "Lowfen", 1, Decaying, 2, 1, 1, 300, 0, 4},
    {7, "The Crown", 1, SuperWonder, -1, -1, 3, 500, 0, 5, 401},
    {8, "Sunken Arena", 1, BattleArena, 3, 0, 2, 60, 0, 6},
    {9, "Gildhollow", 1, TreasureKingdom, 3, 1, 2, 30, 0, 7},
    {10, "Newmarch", 1, Pending, 0, 2, 1, 0},
    {11, "Thornfield", 1, Ready, 1, 2, 1, 0},
    {12, "Northern Throne", 1, RegionalSuperWonder, -1, 1, 3, 200, 0, 8, 402},
    {13, "Frostholm", 2, Open, 6, 0, 2, 50},
    {14, "Cinderpeak", 2, Ancient, 7, 0, 1, 300},
    {15, "Saltmarsh", 2, Open, 6, 1, 3, 3},
    {16, "Wyrmgate", 3, Open, 9, 0, 2, 20},
    {17, "Mistvale", 3, Locked, 10, 0, 1, 10},
    {18, "Emberwatch", 3, Open, 9, 1, 2, 2},
};
// clang-format on

/// When each isolation group was made, in days before the kingdom's epoch.
constexpr std::pair<int, double> kGroups[] = {{1, 400}, {2, 60}, {3, 2}};

/// The start of the window of that period and length that is running now, or else of the next one. Windows begin
/// `offset` into each period, so that they move with the clock in fixed steps.
std::pair<double, double> window(double now, double period, double offset, double length) {
    const double cycle = std::floor(now / period) * period;
    double start = cycle + offset;
    if (now >= start + length)
        start += period;
    return {start, start + length};
}

/// The sovereign contention of an arena, a treasure kingdom or a regional super wonder: the window of each day in which
/// it takes players in, the provinces whose players it takes, and the stronghold levels it takes, both ends included.
struct Contention {
    double start;
    double end;
    std::array<int, 2> from;
    int minStronghold;
    int maxStronghold;
};

std::optional<Contention> contentionOf(const RealmProvince& province, double now) {
    if (province.status != BattleArena && province.status != TreasureKingdom && province.status != RegionalSuperWonder)
        return std::nullopt;
    const double offset = province.status == BattleArena ? 0 : 6 * kHour;
    const auto [start, end] = window(now, kDay, offset, 10 * kHour);
    return Contention{.start = start, .end = end, .from = {1, 2}, .minStronghold = 1, .maxStronghold = 30};
}

/// Who holds the province: a bot picked by the province id, in its alliance. Empty without bots.
void addRuler(const Value& rulers, const RealmProvince& province, Value& fields) {
    const Value held = rulers[std::to_string(province.id)];
    fields.set("king_name", held["king_name"].isPresent() ? held["king_name"] : Value(""));
    fields.set("alliance_name", held["alliance_name"].isPresent() ? held["alliance_name"] : Value(""));
    fields.set("alliance_tag", held["alliance_tag"].isPresent() ? held["alliance_tag"] : Value(""));
}

Value recordOf(Call& call, const RealmProvince& province, const Value& rulers) {
    const double now = call.now;
    const double opened = std::floor(now / kDay) * kDay - province.ageDays * kDay;
    Value fields{{"province_id", province.id},
                 {"name", province.name},
                 {"status", static_cast<int>(province.status)},
                 {"isolation_id", province.group},
                 {"province_x", kRealmOrigin + province.x},
                 {"province_y", kRealmOrigin + province.y},
                 {"chunk_width", kChunkColumns},
                 {"chunk_height", kChunkRows},
                 {"density", province.density},
                 {"open_ts", opened},
                 {"max_teleport", province.maxTeleport},
                 {"wonder_name_id", province.wonderNameId},
                 {"super_title_id", province.superTitleId}};
    if (const Value shared = call.kingdom.record("province", std::to_string(province.id))) {
        fields.set("wonder_chunk_id", shared["wonder_chunk_id"]);
        fields.set("wonder_tile_id", shared["wonder_tile_id"]);
        // The art that the kingdom laid on the province's map, which the map draws from the same sheet.
        if (shared["map_placement"].isPresent())
            fields.set("map_placement", shared["map_placement"]);
    }
    // A kingdom's wonder is shielded for a while after each change of hands.
    if (province.status == Locked) {
        const auto [start, end] = window(now, kDay, 0, 16 * kHour);
        fields.set("protection_end_time", end);
    }
    if (province.status == Decaying) {
        const auto [start, end] = window(now, 30 * kDay, 0, 30 * kDay);
        fields.set("age_start_ts", start);
        fields.set("age_end_ts", end);
    }
    if (province.status == SuperWonder || province.status == RegionalSuperWonder) {
        const auto [start, end] = window(now, 2 * kDay, kDay, 6 * kHour);
        fields.set("contest_start_time", start);
        fields.set("contest_end_time", end);
    }
    if (const std::optional<Contention> contention = contentionOf(province, now)) {
        fields.set("sovereign_contention_start", contention->start);
        fields.set("sovereign_contention_end", contention->end);
        Value from = Value::list();
        for (const int id : contention->from)
            from.push(id);
        fields.set("from_province_ids", from);
        fields.set("min_stronghold", contention->minStronghold);
        fields.set("max_stronghold", contention->maxStronghold);
    }
    if (province.status != BattleArena)
        addRuler(rulers, province, fields);
    return fields;
}

const RealmProvince* realmProvince(int id) {
    for (const RealmProvince& province : kRealm)
        if (province.id == id)
            return &province;
    return nullptr;
}

/// The kingdoms' own bonuses, as every player sees them.
void showProvinceBonuses(Call& call) {
    const std::string key = std::to_string(kForestBoundProvince);
    if (call.player.record("provincebonus", key)[kForestBound].number(0) == 0)
        call.player.set("provincebonus", key, {{kForestBound, 1}});
}

/// The bots that hold the realm's provinces, picked again now and then so that rulers change.
void crownRulers(Kingdom& kingdom, double now) {
    const Value held = kingdom.record("realm", "rulers");
    if (held["picked_ts"].number(0) > now - kDay)
        return;
    std::vector<int> bots;
    for (const int id : kingdom.playerIds())
        if (kingdom.isBot(id))
            bots.push_back(id);
    if (bots.empty())
        return;
    Value rulers{{"picked_ts", now}};
    Dice dice = kingdom.dice("realm.rulers").fork(std::to_string(static_cast<std::int64_t>(now / kDay)));
    for (const RealmProvince& province : kRealm) {
        // A king who took the wonder with a rally rules until another alliance takes it.
        if (const Value won = held[std::to_string(province.id)]; Wonders::wonByRally(won)) {
            rulers.set(std::to_string(province.id), won);
            continue;
        }
        // Some kingdoms stand without a king, but never the one that new players settle in.
        if (province.id != kHomeProvince && dice.chance(0.2))
            continue;
        Player* bot = kingdom.player(bots[static_cast<std::size_t>(dice.integer(0, std::ssize(bots) - 1))]);
        if (!bot)
            continue;
        Value ruler{{"king_name", bot->record("empire", "1")["name"]}, {"king_user_id", bot->id()}};
        // The ruler of a province with a title of its own holds that title, which the map shows over its city.
        if (province.superTitleId != 0)
            ruler.set("title_id", province.superTitleId);
        const int allianceId = bot->record("empire", "1")["alliance_id"].integer(0);
        if (const Value alliance = kingdom.record("alliance", std::to_string(allianceId))) {
            ruler.set("alliance_name", alliance["name"]);
            ruler.set("alliance_tag", alliance["tag"]);
        }
        rulers.set(std::to_string(province.id), ruler);
    }
    kingdom.set("realm", "rulers", rulers);
    // The cities of the rulers that go and of those that come show their titles anew.
    std::set<int> crowned;
    for (const Value& each : {held, rulers})
        for (const auto& [province, ruler] : each.fields())
            if (ruler.isTable() && ruler["king_user_id"].integer() > 0)
                crowned.insert(ruler["king_user_id"].integer());
    for (const int id : crowned)
        if (const Player* ruler = kingdom.player(id))
            if (const Value map = ruler->record("city", kCityKey)["map"]; map.isTable())
                publishTile(kingdom,
                            {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()}, now);
}

/// The player's group, synced as records; the other groups only come as answers, never into the player's records.
/// Only in a game whose content has the wonders' titles, which the realm's kingdoms carry.
void showRealm(Call& call) {
    if (call.kingdom.isBot(call.player.id()) || call.content.sheet("WonderBuff").size() == 0)
        return;
    if (call.player.record("empire", "1")["isolation_id"].integer(0) != kHomeGroup)
        call.player.set("empire", "1", {{"isolation_id", kHomeGroup}});
    // The realm's wonders show their state in their art, and the overview lays its provinces out in rings, with the
    // other realms' portals on the outermost.
    const Value gates = call.player.record("GameFeatureCohort", "Global");
    constexpr const char* kRealmGates[] = {"WonderAnimationFeature", "ProvinceMapIsoGroupsFeature",
                                           "ReorderProvinceMapFeature", "ProvinceInviteFeature", "ProvinceJoinFeature"};
    if (!std::ranges::all_of(kRealmGates, [&](const char* gate) { return gates[gate].truthy(); })) {
        Value on = Value::map();
        for (const char* gate : kRealmGates)
            on.set(gate, call.now);
        call.player.set("GameFeatureCohort", "Global", on);
    }
    // Every realm's provinces, since a portal shows those of its own realm. Their rulers are crowned on first need, so
    // that a player who comes before the kingdom's first tick still sees who rules.
    crownRulers(call.kingdom, call.now);
    const Value rulers = call.kingdom.record("realm", "rulers");
    for (const RealmProvince& province : kRealm)
        call.player.set("Province", std::to_string(province.id), recordOf(call, province, rulers));
    showProvinceBonuses(call);
}

Value requestProvinceData(Call& call) {
    showRealm(call);
    call.player.sendClass("Province");
    return {};
}

Value provincesFromOtherGroups(Call& call) {
    const Value rulers = call.kingdom.record("realm", "rulers");
    Value list = Value::list();
    for (const RealmProvince& province : kRealm)
        if (province.group != kHomeGroup)
            list.push(recordOf(call, province, rulers));
    return list;
}

Value isolationGroups(Call& call) {
    const double epoch = std::floor(call.now / kDay) * kDay;
    Value list = Value::list();
    for (const auto& [group, age] : kGroups)
        list.push({{"group_id", group}, {"created_ts", epoch - age * kDay}});
    return list;
}

// Teleports.

/// Whether a march of the player is out: a city cannot leave its armies behind.
bool hasArmiesOut(const Player& player) {
    for (const auto& [key, army] : player.records("army").fields())
        if (army.isPresent())
            return true;
    return false;
}

/// A bonus of the province where the city stands, or the empire's own in its place when that is larger, as the
/// client weighs them.
double provinceBonus(const Call& call, int province, std::string_view uid) {
    const double ofProvince = call.player.record("provincebonus", std::to_string(province))[uid].number(0);
    const Value ofEmpire = call.player.record("empireprovincebonus", "1");
    return ofEmpire ? std::max(ofProvince, ofEmpire[uid].number(0)) : ofProvince;
}

/// Whether the province where the city stands, or the empire's own bonus, holds it there, so that it may move only
/// within it.
bool isKeptIn(const Call& call, int targetProvince) {
    const std::optional<Place> from = cityPlace(call);
    return from && from->province != targetProvince && provinceBonus(call, from->province, kRestricted) != 0;
}

int homeOf(const Call& call) {
    return call.player.record("empire", "1")["home_province_id"].integer();
}

/// Whether a province of sovereign contention lets the player in now: its window runs, the player's home is one of the
/// provinces it takes players from, and the stronghold's level lies within its bounds.
bool admitsByContention(const Call& call, const RealmProvince& province) {
    const std::optional<Contention> contention = contentionOf(province, call.now);
    if (!contention || call.now < contention->start || call.now >= contention->end)
        return false;
    const int level = strongholdLevel(call, call.player);
    return std::ranges::find(contention->from, homeOf(call)) != contention->from.end() &&
           contention->minStronghold <= level && level <= contention->maxStronghold;
}

/// Whether the city stands as a guest in a kingdom that lets guests go only into its wonder's forest.
bool isForestBoundGuest(const Call& call) {
    const std::optional<Place> from = cityPlace(call);
    return from && from->province != homeOf(call) &&
           call.player.record("provincebonus", std::to_string(from->province))[kForestBound].number(0) > 0;
}

/// Whether the move leaves the forest of a kingdom that binds its guests to it: any place outside the home province
/// and outside the destination's wonder's forest.
bool leavesTheForest(Call& call, const Place& target) {
    const std::optional<Place> from = cityPlace(call);
    return from && target.province != homeOf(call) &&
           call.player.record("provincebonus", std::to_string(from->province))[kForestBound].number(0) > 0 &&
           !inWonderArea(call.kingdom, target);
}

/// Takes the teleport item and moves the city there, keeping the player's home.
void settleAt(Call& call, const Place& target, std::initializer_list<std::string_view> types) {
    consumeItems(call, types);
    const Value home = call.player.record("empire", "1")["home_province_id"];
    const std::optional<Place> left = cityPlace(call);
    moveCity(call, target);
    // A teleport moves the city, not the player's home.
    call.player.set("empire", "1", {{"home_province_id", home}});
    // Whoever watches either place, the player among them, sees the city go and arrive.
    if (left)
        publishTile(call.kingdom, *left, call.now);
    publishTile(call.kingdom, target, call.now);
}

bool isRegularProvince(const RealmProvince& province) {
    return province.status != SuperWonder && province.status != RegionalSuperWonder && province.status != BattleArena &&
           province.status != TreasureKingdom;
}

bool gateOn(const Call& call, std::string_view gate) {
    return call.player.record("GameFeatureCohort", "Global")[Key(gate)].truthy();
}

double heldCount(const Call& call, std::string_view uid) {
    const Value item = call.findRow("FavorItem", "uid", uid);
    return item ? call.player.record("EmpireInventory", item["id"].text())["item_count"].number(0) : 0;
}

/// Whether the running kingdom event lets a city cross between the two provinces.
bool eventAllowsTeleport(const Call& call, int first, int second) {
    return runningKingdomEvent(call.now) && kingdomEventTeamOf(first) > 0 && kingdomEventTeamOf(second) > 0;
}

/// The legendary teleport goes into a regular province while its item is sold: home always, elsewhere only for an
/// empire no higher than the province's limit.
bool admitsLegendary(const Call& call, const RealmProvince& dest, int home) {
    if (!isRegularProvince(dest) ||
        !call.findRow("FavorItem", "uid", "pi_major_teleport_targetted")["purchasable"].truthy())
        return false;
    if (dest.id == home)
        return true;
    return dest.maxTeleport > 0 && strongholdLevel(call, call.player) <= dest.maxTeleport;
}

/// The stronghold level from which an empire is no longer young enough for the beginner's teleport.
double beginnerLevelLimit(const Call& call) {
    return call.content.sheet("WorldSheetConstants")["TELEPORT_PROTECTED_ALLOW_LEVEL_LIMIT"].number(0);
}

/// The reason why no teleport of the client's rules takes the city into that province, or nothing when one does. The
/// kingdom refuses what the client's rules call impossible, with the text that the client would show.
std::optional<std::string> teleportRefusal(const Call& call, const Place& target) {
    const std::optional<Place> from = cityPlace(call);
    const RealmProvince* origin = from ? realmProvince(from->province) : nullptr;
    const RealmProvince* dest = realmProvince(target.province);
    const int home = homeOf(call);
    if (!origin || !dest || origin == dest || dest->id == home)
        return std::nullopt;
    const bool regular =
        isRegularProvince(*dest) && (dest->status == Open || dest->status == Ancient || dest->status == Locked);
    const bool beginnerPossible = regular && strongholdLevel(call, call.player) < beginnerLevelLimit(call) &&
                                  heldCount(call, "pi_new_epic_teleport") > 0;
    const bool beginnerBlocked = bonusValue(call, "disable_beginner_teleport_out") > 0;
    if (beginnerPossible && !beginnerBlocked)
        return std::nullopt;
    if (!(dest->status == TreasureKingdom) && eventAllowsTeleport(call, home, dest->id))
        return std::nullopt;
    const bool ancient =
        (origin->status == Ancient && dest->status == Ancient) ||
        (gateOn(call, "AllowTeleportFromAncientToOpenFeature") && origin->status == Ancient && dest->status == Open) ||
        (gateOn(call, "AllowTeleportFromOpenToAncientFeature") && origin->status == Open && dest->status == Ancient);
    if (ancient || admitsLegendary(call, *dest, home))
        return std::nullopt;
    if (beginnerPossible)
        return "beginner_teleport_out_disabled_popup_description";
    return "error_invalid_teleport_destination";
}

Value teleport(Call& call, std::initializer_list<std::string_view> types) {
    const Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const RealmProvince* province = realmProvince(target.province);
    require(province && province->group == kHomeGroup, "error_invalid_teleport_destination");
    // An arena lets players in only while its contention runs, and then only those who have chosen their side, which
    // the sandbox leaves to the arena's event.
    if (province->status == BattleArena) {
        require(admitsByContention(call, *province), "error_invalid_teleport_destination");
        return {{"error_msg", "battle_arena_teleport_no_team_selected"}};
    }
    require(!hasArmiesOut(call.player), "teleport_march_out_error_toast");
    require(placeAt(target.province, pointOf(target)).has_value(), "error_invalid_teleport_destination");
    require(!isKeptIn(call, target.province), "cannot_teleport_out");
    if (const std::optional<std::string> refusal = teleportRefusal(call, target))
        throw Refusal(*refusal);
    require(isFreeForCity(call.kingdom, target), "error_tile_occupied");
    require(!leavesTheForest(call, target), "cannot_teleport_outside_wonder_forest");
    settleAt(call, target, types);
    return {};
}

/// A random teleport lands the city on a free tile of the province where it stands, drawn by the kingdom's dice.
Value randomTeleport(Call& call) {
    require(!hasArmiesOut(call.player), "teleport_march_out_error_toast");
    // A random tile would most likely lie outside the forest that binds a guest.
    require(!isForestBoundGuest(call), "cannot_use_random_teleport_when_invading_wonder_area_only");
    const std::optional<Place> from = cityPlace(call);
    const int province = from ? from->province : 1;
    Dice& dice = call.kingdom.dice("teleport");
    for (int draw = 0; draw < kRandomTeleportDraws; ++draw) {
        const Point point{static_cast<int>(dice.integer(0, kProvinceWidth - 1)),
                          static_cast<int>(dice.integer(0, kProvinceHeight - 1))};
        const std::optional<Place> target = placeAt(province, point);
        if (target && isFreeForCity(call.kingdom, *target)) {
            settleAt(call, *target,
                     {"RandomTeleport", "OutsideRandomTeleport", "AncientRandomTeleport", "AncientRandomHomeTeleport"});
            return {};
        }
    }
    throw Refusal("error_no_free_tile_in_realm");
}

/// Makes the ancient realm in which the city stands its home for good.
Value bindToAncientKingdom(Call& call) {
    const std::optional<Place> at = cityPlace(call);
    const RealmProvince* province = at ? realmProvince(at->province) : nullptr;
    require(province && province->status == Ancient, "ancient_kingdom_bind_not_ancient");
    require(call.player.record("empire", "1")["home_province_id"].integer() != province->id,
            "ancient_kingdom_bind_already_home");
    consumeItems(call, {"AncientKingdomBind"});
    call.player.set("empire", "1", {{"home_province_id", province->id}});
    return {};
}

Value beginnerTeleportStatus(Call& call) {
    const RealmProvince* province = realmProvince(call.integer("province_id"));
    const bool regular =
        province && (province->status == Open || province->status == Locked || province->status == Ancient);
    // A kingdom event that runs in the destination is worth a warning: its cities are open to attack.
    const bool atWar = province && runningKingdomEvent(call.now) && kingdomEventTeamOf(province->id) > 0;
    // The beginner's teleport takes a city out of its province only while its empire is young, and not when a bonus
    // keeps it in. A player who held on to one past the stronghold's limit is told so, and keeps it.
    const bool young = strongholdLevel(call, call.player) < beginnerLevelLimit(call);
    const bool held = bonusValue(call, "disable_beginner_teleport_out") > 0;
    return {{"beginner_teleport_out_allowed", young && !held},
            {"beginner_teleport_allowed", regular && province->group == kHomeGroup},
            {"has_active_kvk", atWar}};
}

/// The free tile nearest to the alliance's leader, ring by ring around the leader's city.
Value closestTileFromLeader(Call& call) {
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    require(alliance.isPresent(), "alliancecontroller_not_in_alliance");
    Player* leader = Alliances::playerOf(call, alliance["leader_id"].integer());
    require(leader != nullptr, "error_no_alliance_leader");
    const Value map = leader->record("city", "1")["map"];
    const Place around{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    require(hasTiles(around.province), "error_no_alliance_leader");
    const Point centre = pointOf(around);
    for (int ring = 1; ring <= std::max(kProvinceWidth, kProvinceHeight); ++ring) {
        for (int y = centre.y - ring; y <= centre.y + ring; ++y) {
            for (int x = centre.x - ring; x <= centre.x + ring; ++x) {
                if (distance({x, y}, centre) != ring)
                    continue;
                if (const auto place = placeAt(around.province, {x, y}); place && isFreeForCity(call.kingdom, *place))
                    return {{"province_id", place->province}, {"chunk_id", place->chunk}, {"id", place->tile}};
            }
        }
    }
    throw Refusal("error_no_free_tile");
}

// Realm invitations and joins.

/// Whether a city may make that province its home by a join: a regular province of the player's own realm.
bool admitsJoiners(const RealmProvince* province) {
    return province && province->group == kHomeGroup &&
           (province->status == Open || province->status == Locked || province->status == Ancient);
}

/// Moves the city to a free tile of the province, drawn by the kingdom's dice, and makes that province its home.
Value joinRealm(Call& call, int provinceId) {
    const RealmProvince* province = realmProvince(provinceId);
    require(admitsJoiners(province), "province_join_not_allowed");
    require(homeOf(call) != provinceId, "province_join_already_home");
    require(!hasArmiesOut(call.player), "teleport_march_out_error_toast");
    require(!isKeptIn(call, provinceId), "cannot_teleport_out");
    // A guest whom the kingdom binds to its wonder's forest may not leave it by a join, as it may not by a teleport:
    // the join's tile is drawn outside the forest, and the guest would make the host kingdom its home.
    require(!isForestBoundGuest(call), "cannot_teleport_outside_wonder_forest");
    Dice& dice = call.kingdom.dice("teleport");
    for (int draw = 0; draw < kRandomTeleportDraws; ++draw) {
        const Point point{static_cast<int>(dice.integer(0, kProvinceWidth - 1)),
                          static_cast<int>(dice.integer(0, kProvinceHeight - 1))};
        const std::optional<Place> target = placeAt(provinceId, point);
        if (!target || !isFreeForCity(call.kingdom, *target))
            continue;
        settleAt(call, *target, {"ProvinceJoin"});
        call.player.set("empire", "1", {{"home_province_id", provinceId}});
        return {};
    }
    throw Refusal("error_no_free_tile_in_realm");
}

/// Another player named by `user_id`: never the caller.
Player& otherPlayer(Call& call) {
    Player* other = Alliances::playerOf(call, call.integer("user_id"));
    require(other != nullptr && other->id() != call.player.id(), "province_invite_no_such_player");
    return *other;
}

Value joinProvince(Call& call) {
    return joinRealm(call, call.integer("province_id"));
}

/// The player's home province; a player who has never moved has it where the city stands.
int homeProvinceOf(const Player& player) {
    return player.record("empire", "1")["home_province_id"].integer(
        player.record("city", "1")["map"]["province_id"].integer());
}

/// Joins the realm in which the other player's home lies.
Value joinUser(Call& call) {
    const Player& other = otherPlayer(call);
    return joinRealm(call, homeProvinceOf(other));
}

/// Invites a player of another province home: the invitation is a join item, which the invited player spends to come.
Value inviteUser(Call& call) {
    Player& other = otherPlayer(call);
    const int home = homeOf(call);
    require(admitsJoiners(realmProvince(home)), "province_join_not_allowed");
    require(homeProvinceOf(other) != home, "province_invite_already_home");
    consumeItems(call, {"ProvinceInvite"});
    const Value join = call.row("FavorItem", "type", "ProvinceJoin");
    require(join.isPresent(), "province_join_not_allowed");
    const std::string id = join["id"].text();
    const double held = other.record("EmpireInventory", id)["item_count"].number(0);
    other.set("EmpireInventory", id, {{"item_id", join["id"]}, {"item_count", held + 1}});
    return {};
}

} // namespace

void addProvinceRules(Rules& rules) {
    rules.onTick.push_back(showRealm);
    rules.onKingdomTick.push_back(
        [](Kingdom& kingdom, ContentServer&, const Rules&, double now) { crownRulers(kingdom, now); });
    rules.actions["province/request_province_data"] = requestProvinceData;
    rules.actions["province/get_provinces_from_other_isos"] = provincesFromOtherGroups;
    rules.actions["province/get_all_nonempty_province_isolation_groups"] = isolationGroups;
    rules.actions["inventory/use_target_teleport"] = [](Call& call) {
        return teleport(call, {"Teleport", "AllianceLeaderTeleport"});
    };
    rules.actions["inventory/use_alliance_territory_teleport"] = [](Call& call) {
        // The Territory Teleport moves the city into the alliance's own territory, and nowhere else.
        const Value alliance = Alliances::allianceOf(call, call.player.id());
        require(alliance.isPresent(), "alliancecontroller_not_in_alliance");
        require(Territory::holdsTile(call.kingdom, alliance["id"], call.integer("province_id"),
                                     call.integer("chunk_id"), call.integer("tile_id")),
                "alliance_territory_teleport_outside");
        return teleport(call, {"AllianceTerritoryTeleport"});
    };
    rules.actions["teleport_inventory/use_random_teleport"] = randomTeleport;
    rules.actions["inventory/use_ancient_kingdom_bind"] = bindToAncientKingdom;
    rules.actions["inventory/use_invade_teleport"] = [](Call& call) {
        return teleport(call, {"SpecialEventTeleport"});
    };
    rules.actions["game_events/beginner_teleport_province_status"] = beginnerTeleportStatus;
    rules.actions["alliance/get_closest_empty_tile_from_leader"] = closestTileFromLeader;
    rules.actions["province_join/join_province"] = joinProvince;
    rules.actions["province_join/join_user"] = joinUser;
    rules.actions["province_invite/invite_user"] = inviteUser;
}

int Wonders::nameIdOf(int provinceId) {
    const RealmProvince* province = realmProvince(provinceId);
    return province ? province->wonderNameId : 0;
}

} // namespace veldrane::sandbox
