/*
 * Checks which tiles a missile may strike, which tiles its area covers and how long it flies. The
 * fixture's sheets link by uid: a missile names its attack profiles and its area, and a profile
 * names target kinds and may narrow them with legal targets. The tests ask about single tiles or
 * whole areas, then change the alliance, the province or the city's bonuses and ask again.
 */
#include "game/app/Globals.h"
#include "game/city/City.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/world/TileFixture.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/ServerTime.h"

namespace veldrane {
namespace {

using namespace WorldMapTileObject;

// Ids of the WorldMapObjects rows, which the tiles name in object_id.
constexpr int kPveUid = 91;
constexpr int kOtherPve = 92;
constexpr int kWolf5 = 93;
constexpr int kWolf1 = 94;
constexpr int kAncient = 95;

/// The player's city on tile 3, and around it one tile of each kind a missile may meet.
class MissileTargets : public TileFixture {
protected:
    MissileTargets() {
        // target_types names the kinds of target, and legal_targets narrows them. p_pve_a takes
        // the city "pve_a" and refuses "pve_b", while p_pve_any takes both. For p_shield3 the
        // number matters: 3 is the highest shield tier it breaks.
        defineSheet("MissileAttackProfile", R"([
            {"id": 1, "uid": "p_pve_a", "target_types": {"pve_city": 1}, "legal_targets": {"pve_a": 1}},
            {"id": 2, "uid": "p_pve_any", "target_types": {"pve_city": 1}},
            {"id": 3, "uid": "p_wonder", "target_types": {"wonder": 1}},
            {"id": 4, "uid": "p_user", "target_types": {"user_city": 1}},
            {"id": 5, "uid": "p_shield3", "target_types": {"user_city": 1}, "legal_targets": {"dmg_shield": 3}}])");
        defineSheet("CombatDamage", R"([{"id": 2, "uid": "dmg_shield", "name": "n", "target": "fuel_shield"}])");
        // Cell 13 is the aimed tile itself. The cross adds the four cells that touch it, and the
        // order of the list is the order in which the tiles come back.
        defineSheet("MissileArea", R"([{"id": 1, "uid": "centre", "area": [13]},
                                       {"id": 2, "uid": "cross", "area": [8, 12, 13, 14, 18]}])");
        // The gaps in these rows are part of the tests. m_bare has no profile, m_wonder has no
        // area, m_shield has no speed, and m_zero_shield has a profile that names no shield tier.
        defineSheet("Missile", R"([
            {"id": 1, "uid": "m_bare", "type_str": "unit_attack", "missile_area_uid": "centre", "speed": 50},
            {"id": 2, "uid": "m_wonder", "type_str": "unit_attack", "missile_attack_profile": {"p_wonder": 1}},
            {"id": 3, "uid": "m_shield", "type_str": "shield_attack", "missile_attack_profile": {"p_shield3": 1},
             "missile_area_uid": "cross"},
            {"id": 4, "uid": "m_pve_a", "type_str": "unit_attack", "missile_attack_profile": {"p_pve_a": 1}},
            {"id": 5, "uid": "m_pve_any", "type_str": "unit_attack", "missile_attack_profile": {"p_pve_any": 1}},
            {"id": 6, "uid": "m_creature", "type_str": "creature_attack"},
            {"id": 7, "uid": "m_zero_shield", "type_str": "shield_attack", "missile_attack_profile": {"p_user": 1}},
            {"id": 8, "uid": "m_gift", "type_str": "award_item", "missile_area_uid": "centre"}])");
        // The braced list needs one type for its elements. std::tuple deduces const char* for the
        // names, so names of different length still fit together.
        for (const auto& [id, uid, type, ref] :
             {std::tuple{kPveUid, "pve_a", kObjectPveCity, ""}, std::tuple{kOtherPve, "pve_b", kObjectPveCity, ""},
              std::tuple{kWolf5, "wolf5", kObjectCreature, "c_wolf5"},
              std::tuple{kWolf1, "wolf1", kObjectCreature, "c_wolf1"},
              std::tuple{kAncient, "ancient", kObjectCreature, "c_ancient"}})
            defineRow("WorldMapObjects",
                      {{"id", id}, {"uid", uid}, {"object_type", type}, {"ref_uid", ref}, {"name", uid}});
        defineRow("WorldMapCombatObjects", {{"id", 93}, {"uid", "c_wolf5"}, {"level", 5}, {"max_health", 100}});
        defineRow("WorldMapCombatObjects", {{"id", 94}, {"uid", "c_wolf1"}, {"level", 1}, {"max_health", 100}});
        // pve_type 2 sets this creature apart from the wolves: it asks for the ancient unlock, and
        // its level 9 asks for no level unlock of its own.
        defineRow("WorldMapCombatObjects",
                  {{"id", 95}, {"uid", "c_ancient"}, {"level", 9}, {"pve_type", 2}, {"max_health", 100}});

        // Tiles 40 and 100 differ in their shield tier alone, 3 against 4. Tiles 51 and 53 belong
        // to one member of alliance 7, and tile 52 is under a truce.
        answerTiles({{40, city(3)},
                     {100, city(4)},
                     {42, {{"overlay", kObjectNone}, {"r_level", 2}}},
                     {43, {{"overlay", kObjectArmy}}},
                     {44, {{"overlay", WorldUtils::kObjectDigSiteV2}}},
                     {45, {{"overlay", kObjectWonder}, {"protection_end_time", 0}}},
                     {46, {{"overlay", kObjectPveCity}, {"object_id", kPveUid}}},
                     {47, {{"overlay", kObjectPveCity}, {"object_id", kOtherPve}}},
                     {48, {{"overlay", kObjectCreature}, {"object_id", kWolf5}, {"health", 100}}},
                     {49, {{"overlay", kObjectCreature}, {"object_id", kWolf1}, {"health", 100}}},
                     {50, {{"overlay", kObjectCreature}, {"object_id", kAncient}, {"health", 100}}},
                     {51, {{"overlay", kObjectCity}, {"user_id", 4}, {"empire_id", 1}, {"alliance_id", 7}}},
                     {52, {{"overlay", kObjectCity}, {"user_id", 5}, {"empire_id", 1}, {"truce_type", 1}}},
                     {53, {{"overlay", kObjectArmy}, {"user_id", 4}, {"empire_id", 1}, {"alliance_id", 7}}}});
    }

    static Value city(int truceTier) {
        return {{"overlay", kObjectCity}, {"user_id", 2}, {"empire_id", 1}, {"truce_tier", truceTier}};
    }
    // The uid must be one that the Missile sheet above defines, since the pointer is dereferenced
    // at once.
    static const Missile& missile(std::string_view uid) { return *Missile::GetByUID(uid); }
    // Judges one tile by itself, whatever the missile's area is. That is why m_wonder can pass
    // here and still fail the area check.
    bool valid(std::string_view uid, int id) const { return missile(uid).isTileValidInMissileArea(tile(id)).valid; }
    // Gives nullopt when there is no objection, otherwise the text key of the reason.
    std::optional<std::string> creatureCheck(std::string_view uid, int id) const {
        return missile(uid).validateTargetTile(tile(id)->data);
    }
};

TEST_F(MissileTargets, ShieldMissilesBreakShieldsUpToTheirTier) {
    EXPECT_TRUE(valid("m_shield", 40));
    // Tier 4 is above the profile's 3, so the shield holds. This refusal has a reason to show,
    // while the one for the player's own city below has none.
    const Missile::TileCheck strong = missile("m_shield").isTileValidInMissileArea(tile(100));
    EXPECT_FALSE(strong.valid);
    EXPECT_EQ(strong.reason, "shield_attack");
    const Missile::TileCheck own = missile("m_shield").isTileValidInMissileArea(tile(3));
    EXPECT_FALSE(own.valid);
    EXPECT_FALSE(own.reason);
    // The profile allows user cities but names no shield damage, so even tier 3 is too strong.
    EXPECT_FALSE(valid("m_zero_shield", 40));
    EXPECT_FALSE(valid("m_shield", 42)) << "no city";
}

/// The aim offers nothing that the kingdom refuses: a missile that strikes falls on no alliance-mate's city or army and
/// on no city under a shield, one that brings items on anyone's but the player's own.
TEST_F(MissileTargets, TheAimSparesWhomTheKingdomSpares) {
    // The alliance lives in a singleton that the tile check reads, so this makes users of alliance
    // 7 the player's allies.
    SharedAlliance::GetInstance().g_alliance = Value{{"alliance_id", 7}};
    struct Case {
        std::string_view missile;
        int tile;
        bool valid;
    };
    // Tile 40 has a shield tier but no truce_type, and m_bare may strike it; tile 52 has a
    // truce_type and is spared. The gift missile ignores both alliance and truce and refuses just
    // the player's own city.
    for (const Case& each : {Case{"m_bare", 3, false}, Case{"m_bare", 51, false}, Case{"m_bare", 52, false},
                             Case{"m_bare", 53, false}, Case{"m_bare", 40, true}, Case{"m_gift", 3, false},
                             Case{"m_gift", 51, true}, Case{"m_gift", 52, true}, Case{"m_shield", 51, false}})
        EXPECT_EQ(valid(each.missile, each.tile), each.valid) << each.missile << " at " << each.tile;
    // Also puts the singleton back for later tests. The checks above are EXPECTs, which do not
    // leave the function, so this line is reached even when one fails.
    SharedAlliance::GetInstance().g_alliance = Value();
    EXPECT_TRUE(valid("m_bare", 51)) << "without an alliance no one is an ally";
}

// Without a profile a unit attack takes cities, armies, dig sites and empty ground, but no wonder
// and no creature. With a profile it takes what the profile names: m_wonder takes the wonder on 45
// and refuses the city on 40.
TEST_F(MissileTargets, ProfilesDecideWhatAUnitAttackMayStrike) {
    struct Case {
        std::string_view missile;
        int tile;
        bool valid;
    };
    for (const Case& each : {Case{"m_bare", 40, true}, Case{"m_bare", 42, true}, Case{"m_bare", 43, true},
                             Case{"m_bare", 44, true}, Case{"m_bare", 45, false}, Case{"m_bare", 48, false},
                             Case{"m_wonder", 45, true}, Case{"m_wonder", 40, false}, Case{"m_wonder", 46, false},
                             Case{"m_pve_a", 46, true}, Case{"m_pve_a", 47, false}, Case{"m_pve_any", 47, true},
                             Case{"m_pve_any", 40, false}, Case{"m_creature", 48, true}, Case{"m_creature", 46, false}})
        EXPECT_EQ(valid(each.missile, each.tile), each.valid) << each.missile << " at " << each.tile;

    // A wonder under protection, or while the player's province forbids it, takes no missile.
    tile(45)->data.set("protection_end_time"_k, serverTime() + 60);
    EXPECT_FALSE(valid("m_wonder", 45));
    // Lifts the protection again, so that the refusal at the end can come from the truce alone.
    tile(45)->data.set("protection_end_time"_k, 0);
    syncRecord("Province", "1", {{"name", "Home"}});
    // The province record by itself must not forbid the strike.
    EXPECT_TRUE(valid("m_wonder", 45));
    syncRecord("provincebonus", "1", {{"truce", 1}});
    // Makes sure the bonus has reached the city; otherwise the next check would fail for a reason
    // that has nothing to do with missiles.
    ASSERT_GT(City::GetProvinceBonus("truce"), 0);
    EXPECT_FALSE(valid("m_wonder", 45));
}

// Asks the profile directly. The second argument is the object's id, with 0 for none, and the
// overlay must fit as well: a market is refused even with 0.
TEST_F(MissileTargets, UserCityProfilesTakeOnlyObjectsWithoutAPveUid) {
    const MissileAttackProfile& user = *MissileAttackProfile::GetByUID("p_user");
    for (const int overlay : {kObjectCity, kObjectArmy, WorldUtils::kObjectDigSiteV1, kObjectNone})
        EXPECT_TRUE(user.isLegalTarget(overlay, 0)) << overlay;
    EXPECT_FALSE(user.isLegalTarget(kObjectPveCity, kPveUid));
    EXPECT_FALSE(user.isLegalTarget(kObjectCreature, kWolf5));
    EXPECT_FALSE(user.isLegalTarget(kObjectMarket, 0));
}

TEST_F(MissileTargets, CreaturesNeedTheRightKindAndResearch) {
    // The kind of missile is judged before research. The level 5 unlock is missing here too, yet
    // the reason given is the wrong target type.
    EXPECT_EQ(creatureCheck("m_bare", 48), "missile_invalid_target_tile_type");
    // A creature of level 1 needs no unlock.
    EXPECT_EQ(creatureCheck("m_creature", 49), std::nullopt);
    EXPECT_EQ(creatureCheck("m_creature", 48), "marchcontroller_attack_creature_research_required");
    EXPECT_EQ(creatureCheck("m_creature", 50), "heropve_unlock_ancient_desc");
    EXPECT_EQ(creatureCheck("m_bare", 40), std::nullopt) << "no creature, no check";

    // One bonus opens the level 5 wolf and the other opens the ancient one.
    syncCityBonuses({{"unlock_monster_level_5", 1}, {"unlock_ancient_monster", 1}});
    EXPECT_EQ(creatureCheck("m_creature", 48), std::nullopt);
    EXPECT_EQ(creatureCheck("m_creature", 50), std::nullopt);
}

TEST_F(MissileTargets, TheAreaHoldsOnlyTilesTheMapHolds) {
    const std::vector<Ref<WorldMapTile>> alone = missile("m_bare").getMissileAreaTiles(kProvince, kChunk, 40);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0], tile(40));
    EXPECT_TRUE(missile("m_wonder").getMissileAreaTiles(kProvince, kChunk, 40).empty()) << "no area record";
    // Without an area there is no tile to strike, although m_wonder may hit tile 45 when that tile
    // is judged alone.
    EXPECT_FALSE(missile("m_wonder").hasVaildTilesInMissileArea(kProvince, kChunk, 45).valid);

    // Around the strong city the cross finds only refusals: its own shield and empty ground.
    const Missile::AreaCheck around = missile("m_shield").hasVaildTilesInMissileArea(kProvince, kChunk, 100);
    EXPECT_FALSE(around.valid);
    // The refused shield gives a reason and the empty ground gives none, so the list has one
    // entry.
    EXPECT_EQ(around.reasons, std::vector<std::string>{"shield_attack"});
    // One valid tile is enough for the whole area, even when its neighbours are refused.
    EXPECT_TRUE(missile("m_shield").hasVaildTilesInMissileArea(kProvince, kChunk, 40).valid);

    // Tile 3 lies on the province's northern edge: the cross's two northern cells fall off the map and hold no tile,
    // where they were counted again as the two southern ones.
    std::vector<int> ids;
    // Cells 8 and 12 drop out, then 13 gives tile 3, 14 gives tile 4 and 18 gives tile 2.
    for (const Ref<WorldMapTile>& each : missile("m_shield").getMissileAreaTiles(kProvince, kChunk, 3))
        ids.push_back(each->tile_id);
    EXPECT_EQ(ids, (std::vector<int>{3, 4, 2}));
}

TEST_F(MissileTargets, FlightTimeIsTheMarchTimeAtTheMissilesSpeed) {
    const LocationParts home{kProvince, kChunk, 3};
    std::optional<int> atTen;
    // Looks for the first tile at a distance of exactly 10, so that the expected times are whole
    // numbers.
    for (int id = 1; id <= 256 && !atTen; ++id) {
        if (WorldMapLocation::GetDistanceBetweenLocations(home, {kProvince, kChunk, id}) == 10)
            atTen = id;
    }
    // The optional is dereferenced on the next line, which is undefined when it is empty.
    ASSERT_TRUE(atTen);
    const Fields target({{"province_id", kProvince}, {"chunk_id", kChunk}, {"tile_id", *atTen}});
    // The numbers fit 150 seconds per step of distance, divided by speed: 10 * 150 / 50 = 30. At
    // speed 1 the same flight takes 1500.
    EXPECT_EQ(missile("m_bare").getMarchDurationByTargetTile(target), 30);
    EXPECT_EQ(missile("m_shield").getMarchDurationByTargetTile(target), 1500) << "speed 0 flies at 1";
}

} // namespace
} // namespace veldrane
