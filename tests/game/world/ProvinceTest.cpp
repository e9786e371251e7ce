#include "game/world/provinces/Province.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/ProvinceSource.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/provinces/RealmAdvancement.h"
#include "game/world/provinces/Teleportation.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <limits>

namespace veldrane {
namespace {

// Syncing the plain player brings a home province along. Tests that use this fixture therefore
// never begin with an empty province store.
class ProvinceTest : public testing::Test {
protected:
    ProvinceTest() { syncPlainPlayer(); }

    static void syncProvince(int id, const Value& fields) { syncRecord("Province", std::to_string(id), fields); }

    TestClient client{{.game = true}};
};

TEST(ProvinceStandInTest, EachUnsyncedIdHasAStandInOfItsOwnCarryingTheFirstProvincesData) {
    // A bare client without the plain player is needed here: with a home province already synced,
    // the state before any province has arrived could not be seen.
    TestClient client({.game = true});
    const Ref<Province> early = Province::Get(40);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->province_id(), 40);
    EXPECT_FALSE(early->isDummyProvince()) << "nothing has synced yet";
    EXPECT_FALSE(Province::Get(0)) << "0 names no province";
    EXPECT_FALSE(Province::Get("north")) << "nor does a text that is no number";

    syncRecord("Province", "5", {{"name", "Fenwick"}, {"status", Province::kStatusAncient}, {"chunk_width", 2}});
    const Ref<Province> seven = Province::Get(7);
    const Ref<Province> eight = Province::Get("8");
    ASSERT_TRUE(seven && eight);
    EXPECT_NE(seven.get(), eight.get());
    EXPECT_EQ(seven->province_id(), 7) << "a later lookup of another id leaves this holder's id alone";
    EXPECT_EQ(eight->province_id(), 8);
    EXPECT_TRUE(seven->isDummyProvince());
    EXPECT_EQ(seven->name(), "Fenwick");
    EXPECT_TRUE(seven->isAncient());
    EXPECT_EQ(early->province_id(), 40);
    EXPECT_TRUE(early->isDummyProvince()) << "a stand-in made before takes the first province's data as well";
    EXPECT_EQ(Province::GetAll().size(), 1u) << "stand-ins stay out of the synced store";

    syncRecord("Province", "6", {{"name", "Brackwater"}});
    EXPECT_EQ(Province::Get(7)->name(), "Fenwick") << "only the first province's data stands in";
    EXPECT_EQ(Province::Get(5)->name(), "Fenwick");
    EXPECT_EQ(Province::Get(5)->province_id(), 5);
}

TEST_F(ProvinceTest, TheFrameCacheNeverServesAStandInOnceTheRecordHasCome) {
    const Ref<Province> before = Province::getProvinceInfo(9);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->isStandIn());
    EXPECT_EQ(Province::getProvinceInfo("9").get(), before.get()) << "a number and its text share one entry";

    syncProvince(9, {{"name", "Harrow"}});
    const Ref<Province> after = Province::getProvinceInfo(9);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->isStandIn()) << "the cache is dropped when provinces apply, even within the frame";
    EXPECT_EQ(after->name(), "Harrow");
    // The coordinates of the province's last tile, at the end of its last row of chunks.
    const auto [lastX, lastY] = WorldUtils::getTileCoordsVisualXY(9, 256);
    EXPECT_EQ(after->tile_max_x(), lastX);
    EXPECT_EQ(after->tile_max_y(), lastY);

    // The record held in after takes the new sizes without a new lookup. Multiplying chunks into
    // tiles would overflow an int in both directions, so the positive width ends at the largest
    // int and the negative height at the smallest.
    syncProvince(9, {{"chunk_width", 2147483647}, {"chunk_height", -2147483647}});
    EXPECT_EQ(after->tile_max_x(), std::numeric_limits<int>::max()) << "a width past what tiles can count saturates";
    EXPECT_EQ(after->tile_max_y(), std::numeric_limits<int>::min());
}

TEST_F(ProvinceTest, SyncRetriesAsOftenAsAllowedThenGivesUpAndVerifyStartsAgain) {
    client.allowLog("Syncing provinces failed");
    client.allowLog("Error loading province data");
    // Two retries mean three requests in all: the first, one logged with 2 attempts remaining and
    // one with 1 remaining. The third failure gives up and leaves the status at failed.
    Province::syncProvinces(2);
    EXPECT_EQ(Province::syncStatus(), Province::kSyncPending);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each request has to be failed before the next one goes out, and the frame lets the
        // client take the failure in and retry.
        client.server().next("province/request_province_data").fail("error_request_failed");
        client.frame();
    }
    EXPECT_EQ(client.server().count("province/request_province_data"), 3);
    EXPECT_EQ(client.countLogged("Syncing provinces failed, retrying (2 attempts remaining)"), 1);
    EXPECT_EQ(client.countLogged("Syncing provinces failed, retrying (1 attempts remaining)"), 1);
    EXPECT_EQ(client.countLogged("Error loading province data, giving up for now"), 1);
    EXPECT_EQ(Province::syncStatus(), Province::kSyncFailed);

    // After a failure verifySync() sends a fourth request, and this one is answered. Called again
    // once the status is finished, it must leave the count at 4.
    Province::verifySync();
    client.server().next("province/request_province_data").answer();
    client.frame();
    EXPECT_EQ(Province::syncStatus(), Province::kSyncFinished);
    Province::verifySync();
    EXPECT_EQ(client.server().count("province/request_province_data"), 4) << "a finished sync is not repeated";
}

TEST_F(ProvinceTest, StatusTestsNamesAndWindows) {
    // The windows of province 14 are built from this one reading, and the client's clock does not
    // move until advance(10) below. That is what allows testing the exact first and last moments.
    const double now = serverTime();
    syncProvince(12, {{"name", "North"}, {"status", Province::kStatusPrivate}, {"isolation_id", 1}});
    syncProvince(13, {{"name", "South"}, {"status", Province::kStatusPending}, {"isolation_id", 1}});
    syncProvince(14, {{"name", "Crown"},
                      {"status", Province::kStatusSuperWonder},
                      {"isolation_id", 2},
                      {"sovereign_contention_start", now},
                      {"sovereign_contention_end", now + 10},
                      {"age_start_ts", now},
                      {"age_end_ts", now + 100}});
    syncProvince(15, {{"name", "Northern Throne"}, {"status", Province::kStatusRegionalSuperWonder}});
    const Ref<Province> north = Province::Get(12);
    // A private province is neither visible nor hidden: the two tests are not opposites, so one
    // cannot replace the negation of the other.
    EXPECT_FALSE(north->isVisible());
    EXPECT_FALSE(north->isHidden());
    EXPECT_EQ(Province::GetProvinceNameByInfo(north.get()), "North #12");
    EXPECT_EQ(Province::GetProvinceNameByInfo(nullptr), "");
    // The realm's super wonder and a regional one are told apart by name.
    EXPECT_EQ(Province::GetProvinceNameByInfo(Province::Get(14).get()), localize("regional_super_wonder_name"));
    EXPECT_EQ(Province::GetProvinceNameByInfo(Province::Get(15).get()),
              Province::Get(15)->getRegionalSuperWonderName());
    EXPECT_NE(Province::getProvinceName(14), Province::getProvinceName(15));
    // Province 12 is counted here although isVisible() is false for it. Province 14 belongs to
    // group 2, and 15 was synced without a group, so neither adds to group 1.
    EXPECT_EQ(Province::GetVisibleCount(1), 2) << "home and the private province count; the pending one does not";

    const Ref<Province> crown = Province::Get(14);
    // The contention runs from now up to but not including now + 10, while the countdown needs the
    // age to be strictly past its start. At now the first is true and the second false; ten
    // seconds later both have turned round.
    EXPECT_TRUE(crown->hasContentionStarted()) << "from the start, included";
    EXPECT_FALSE(crown->showCountdown()) << "not at the exact start of the age";
    EXPECT_EQ(crown->getWonderCategory(), "super_empire");
    client.advance(10);
    EXPECT_FALSE(crown->hasContentionStarted()) << "to the end, excluded";
    EXPECT_TRUE(crown->showCountdown());
    EXPECT_FALSE(Province::Get(12)->hasContentionStarted()) << "without times";

    ASSERT_EQ(ProvinceSource::CurrentIsolation().size(), 2u) << "the private province stays in, the pending one not";
    EXPECT_TRUE(ProvinceSource::isSameIsolationGroup(12));
    EXPECT_FALSE(ProvinceSource::isSameIsolationGroup(14));
    EXPECT_EQ(Province::GetAllForIsolationGroupId(2).size(), 1u);
}

TEST_F(ProvinceTest, OtherGroupsProvincesAreRecordsOfTheirOwnGroupAndTheirListenersHearOfThem) {
    int heard = 0;
    const Connection listening = Province::_addClassListener([&] { ++heard; });
    // Taken before the foreign province is created, so the later comparison shows that it did not
    // slip into the list used when no group is given.
    const std::size_t ownGroup = Province::GetAllForIsolationGroupId().size();
    const Ref<Province> made = Province::CreateProvinceFromData(
        {{"province_id", 30}, {"name", "Far"}, {"isolation_id", 3}, {"is_other_iso_province", true}});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->province_id(), 30);
    EXPECT_EQ(made->name(), "Far");
    EXPECT_EQ(Province::Get(30).get(), made.get()) << "a lookup by id finds the record itself";
    EXPECT_FALSE(made->isStandIn());
    EXPECT_TRUE(made->values()["is_other_iso_province"_k].truthy());
    EXPECT_EQ(Province::GetAllForIsolationGroupId(3).size(), 1u);
    EXPECT_EQ(Province::GetAllForIsolationGroupId().size(), ownGroup) << "the player's own group is as it was";
    EXPECT_EQ(heard, 1);
    // The listener's count has been checked by now. Data without a province_id creates no record:
    // the result is null and the reason is logged.
    client.expectLog("A province of another group came without its id");
    EXPECT_FALSE(Province::CreateProvinceFromData({{"name", "Nowhere"}}));
}

// One teleport question and its expected answer. The provinces from and to are ids, location says
// whether the target counts as home or abroad, and refusal is empty when no reason is given.
struct ChoiceCase {
    const char* name;
    int from;
    int to;
    Value bonuses;
    int choice;
    const char* location;
    const char* refusal;
};

TEST_F(ProvinceTest, TeleportChoices) {
    // Home is province 1; 2 is an open province, 3 ancient, 4 a regular province that lets young empires in.
    syncProvince(2, {{"status", Province::kStatusOpen}, {"isolation_id", 1}});
    syncProvince(3, {{"status", Province::kStatusAncient}, {"isolation_id", 1}});
    // Province 4 is locked, yet its max_teleport of 20 admits a stronghold of level 20, the level
    // synced just below.
    syncProvince(4, {{"status", Province::kStatusLocked}, {"isolation_id", 1}, {"max_teleport", 20}});
    syncBuilding(1, "building_u_stronghold", 20);
    // The location follows the target and not the starting point: from 2 to 2 is out, while from 2
    // to 1 is in, because 1 is home. The restriction bonus refuses a target abroad and leaves a
    // move within home as it was. No choice can also come without a refusal text, as for the open
    // province.
    const ChoiceCase cases[] = {
        {"inside home", 1, 1, {}, Province::kAdvancedTeleportChoice, "in", ""},
        {"inside a foreign province", 2, 2, {}, Province::kAdvancedTeleportChoice, "out", ""},
        {"back home", 2, 1, {}, Province::kAdvancedTeleportChoice, "in", ""},
        {"into an open province", 1, 2, {}, Province::kNoTeleportChoice, "out", ""},
        {"level 20 into a province that takes up to 20", 1, 4, {}, Province::kLegendaryTeleportChoice, "out", ""},
        {"restricted", 1, 4, Value{{"restricted_teleport", 1}}, Province::kNoTeleportChoice, "out",
         "cannot_teleport_out"},
        {"restricted inside", 1, 1, Value{{"restricted_teleport", 1}}, Province::kAdvancedTeleportChoice, "in", ""},
    };
    for (const ChoiceCase& entry : cases) {
        // Cases written with empty braces hold no table, so they sync an empty map in its place.
        syncRecord("provincebonus", "1", entry.bonuses.isTable() ? entry.bonuses : Value::map());
        const TeleportChoice answer =
            Province::GetTeleportChoice(entry.from, Fields({{"province_id", entry.to}, {"chunk_id", 1}, {"id", 5}}));
        EXPECT_EQ(answer.choice, entry.choice) << entry.name;
        EXPECT_EQ(answer.location, entry.location) << entry.name;
        EXPECT_EQ(answer.refusal, entry.refusal) << entry.name;
    }
    syncBuilding(1, "building_u_stronghold", 21);
    EXPECT_EQ(Province::GetTeleportChoice(1, Fields({{"province_id", 4}})).choice, Province::kNoTeleportChoice)
        << "level 21 is past the province's limit";
}

TEST_F(ProvinceTest, BeginnerTeleportGoesAnywhereOpenUnlessTheCityMayNotLeave) {
    syncProvince(2, {{"status", Province::kStatusOpen}, {"isolation_id", 1}});
    // The beginner choice is offered with one of item 3403 in the inventory. The tests below then
    // change nothing but the bonus, so the different answer abroad comes from it.
    syncRecord("EmpireInventory", "3403", {{"item_id", 3403}, {"item_count", 1}});
    setConstant("WORLD", "TELEPORT_PROTECTED_ALLOW_LEVEL_LIMIT", "10");
    const Fields abroad({{"province_id", 2}});
    const Fields home({{"province_id", 1}});
    EXPECT_EQ(Province::GetTeleportChoice(1, abroad).choice, Province::kBabyTeleportChoice);
    syncCityBonuses({{"disable_beginner_teleport_out", 1}});
    // The bonus turns the same question from an offer into a refusal with its own text. It is
    // looked at for targets outside the home province alone.
    const TeleportChoice blocked = Province::GetTeleportChoice(1, abroad);
    EXPECT_EQ(blocked.choice, Province::kNoTeleportChoice);
    EXPECT_EQ(blocked.refusal, "beginner_teleport_out_disabled_popup_description");
    EXPECT_EQ(Province::GetTeleportChoice(1, home).choice, Province::kBabyTeleportChoice)
        << "inside the home province the bonus does not matter";
}

TEST_F(ProvinceTest, TeleportListenersByKey) {
    TeleportationHelper& helper = TeleportationHelper::GetInstance();
    int requested = 0;
    int failed = 0;
    helper.addTeleportRequestedListener("map", [&] { requested += 1; });
    // Adding under a key already in use replaces the listener: one post gives 10, where keeping
    // both would give 11.
    helper.addTeleportRequestedListener("map", [&] { requested += 10; });
    helper.addTeleportRequestFailedListener("map", [&] { failed += 1; });
    client.expectLog("Only support adding function listeners, param type is nil");
    // An empty function is refused with a log line instead of being stored, so posting the
    // teleport's end below has nothing empty to call. Removing a key that was never added is
    // harmless.
    helper.addTeleportEndListener("map", {});
    helper.removeTeleportEndListener("never added");
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(TeleportationHelper::CITY_TELEPORT_REQUESTED_NOTIFICATION);
    center.post(TeleportationHelper::CITY_POST_TELEPORT_NOTIFICATION);
    EXPECT_EQ(requested, 10) << "the second listener of a key replaced the first";
    // The same key is used for the requested and the failed listener. This removes the one for
    // failures, so the post after it leaves the count at 0.
    helper.removeTeleportRequestFailedListener("map");
    center.post(TeleportationHelper::CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION);
    EXPECT_EQ(failed, 0);
}

TEST_F(ProvinceTest, TheCityMovingPostsThePostTeleportNotification) {
    int posted = 0;
    const Connection seen = ZRNotificationCenter::GetInstance().addObserver(
        TeleportationHelper::CITY_POST_TELEPORT_NOTIFICATION, [&] { ++posted; });
    // No teleport is asked for here. A synced change of the city's map position is enough to post
    // the notification, and it does so once.
    syncRecord("city", "1", {{"map", {{"province_id", 1}, {"chunk_id", 4}, {"tile_id", 9}}}});
    EXPECT_EQ(posted, 1);
}

TEST_F(ProvinceTest, JoinGateFollowsTheStrongholdLevel) {
    setFeature("ProvinceJoinFeature");
    // The gate is the highest level still let in: 15 passes and 16 does not. A gate of 0 means no
    // limit, so the same level 16 passes again once the constant is 0.
    setConstant("USER", "PROVINCE_JOIN_LEVEL_GATE", "15");
    syncBuilding(1, "building_u_stronghold", 15);
    EXPECT_TRUE(ProvinceTeleportHelper::isJoinFeatureAvailable());
    syncBuilding(1, "building_u_stronghold", 16);
    EXPECT_FALSE(ProvinceTeleportHelper::isJoinFeatureAvailable());
    setConstant("USER", "PROVINCE_JOIN_LEVEL_GATE", "0");
    EXPECT_TRUE(ProvinceTeleportHelper::isJoinFeatureAvailable());
    EXPECT_TRUE(ProvinceTeleportHelper::isAnyFeatureAvailable());
}

TEST_F(ProvinceTest, TitlesByCategoryAndTheirDeletion) {
    defineSheet("WonderBuff", R"([{"id": 401, "uid": "wb_emperor", "ruler": 1, "category": "super_empire"},
                                  {"id": 305, "uid": "wb_chancellor", "ruler": 0, "category": ""}])");
    // A title's key is the province id, a dot and the title's id, so 7.401 is title 401 in
    // province 7. Title 999 has no row in the sheet above.
    syncRecord("provincetitle", "7.401", {{"rank", 2}, {"uid", "wb_emperor"}});
    syncRecord("provincetitle", "3.305", {{"rank", 2}, {"uid", "wb_chancellor"}});
    syncRecord("provincetitle", "4.999", {{"rank", 5}, {"uid", "wb_lost"}});
    EXPECT_EQ(ProvinceTitle::getProvinceIDByRulerCategories(ProvinceTitle::CATEGORIES_SUPER_EMPIRE), 7);
    // Province 3 holds just the chancellor title, which is neither a ruler's nor in this category.
    // Asking for that province gives no id, although province 7 would match.
    EXPECT_EQ(ProvinceTitle::getProvinceIDByRulerCategories(ProvinceTitle::CATEGORIES_SUPER_EMPIRE, 3), std::nullopt);
    EXPECT_TRUE(ProvinceTitle::hasTitle("wb_lost")) << "a title without its sheet row still counts as held";
    // Titles 401 and 305 both have rank 2, and the one with the higher id wins because it was met
    // first. The title of rank 5 does not come out on top.
    EXPECT_EQ(ProvinceTitle::getTopTitleID(), 401) << "of equal ranks the first one met wins";
    EXPECT_EQ(ProvinceTitle::getCategoryForStatus(true, WonderBuff::kCategoryTreasureKingdom), "normal")
        << "neither gate is on";

    int changes = 0;
    // The observer is added after the three titles have synced, so the single change it counts is
    // the deletion. With 401 gone no ruler of that category is left.
    const Connection seen =
        ZRNotificationCenter::GetInstance().addObserver(kEmpireTitleChangedNotification, [&] { ++changes; });
    deleteRecord("provincetitle", "7.401");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_SUPER_EMPIRE));
}

TEST_F(ProvinceTest, RealmAdvancementReadsTheHomeProvincesRecord) {
    EXPECT_FALSE(ProvinceRealmAdvancement::GetByRealmAdvId(3));
    // The key starts with the province: 2.3 is advancement 3 in province 2. The lookup is given
    // just the 3 and supplies the home province itself, so this record must not be found.
    syncRecord("ProvinceRealmAdvancement", "2.3", {{"status", RealmAdvancement::STATUS_ACTIVE}});
    EXPECT_FALSE(ProvinceRealmAdvancement::GetByRealmAdvId(3)) << "only the home province's records count";
    syncRecord("ProvinceRealmAdvancement", "1.3", {{"status", RealmAdvancement::STATUS_ACTIVE}});
    EXPECT_TRUE(ProvinceRealmAdvancement::GetByRealmAdvId(3));
}

} // namespace
} // namespace veldrane
