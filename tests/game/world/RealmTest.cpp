#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceLocator.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

class RealmLayoutTest : public testing::Test {
protected:
    RealmLayoutTest() { syncPlainPlayer(); }

    static void province(int id, int status) {
        syncRecord("Province", std::to_string(id),
                   {{"status", status}, {"isolation_id", 1}, {"province_x", 40000 + id}});
    }
    static std::vector<Ref<Province>> all() { return Province::GetAll(); }

    static void expectAt(const RealmPosition& at, double x, double y, const char* what) {
        EXPECT_NEAR(at.x, x, 1e-3) << what;
        EXPECT_NEAR(at.y, y, 1e-3) << what;
    }

    TestClient client{{.game = true}};
};

TEST_F(RealmLayoutTest, TheRealmOverviewsRingsOfTheWorkedExample) {
    // Province 1 of the plain player is open; 19 more open ones and a regional super wonder.
    for (int id = 2; id <= 20; ++id)
        province(id, Province::kStatusOpen);
    province(30, Province::kStatusRegionalSuperWonder);
    province(31, Province::kStatusPending);
    const std::vector<Value> groups{{{"group_id", 4}, {"created_ts", 30}},
                                    {{"group_id", 2}, {"created_ts", 10}},
                                    {{"group_id", 3}, {"created_ts", 20}}};
    const auto locator = make<ProvinceCircleLocator>(
        [] { return all(); }, [groups] { return groups; },
        std::vector<std::set<int>>{
            {Province::kStatusSuperWonder, Province::kStatusTreasureKingdom, Province::kStatusRegionalSuperWonder}},
        ProvinceCircleLocator::Radii{
            .center = 0.65, .regular = 1.0, .additional = 0.2, .center_additional = 0.6, .first_regular = 1.4});
    expectAt(locator->getProvincePosition(*Province::Get(30)), 0, 0, "the wonder at the centre");
    expectAt(locator->getProvincePosition(*Province::Get(1)), 0, -1.4, "the first of the first ring");
    expectAt(locator->getProvincePosition(*Province::Get(2)), 1.4 * std::sin(std::numbers::pi / 3), -0.7, "the second");
    expectAt(locator->getProvincePosition(*Province::Get(7)), 0, -2.6, "the first of the widened second ring");
    expectAt(locator->getIsolationGroupPosition(groups[1]), 0, -4.0, "the oldest group first");
    expectAt(locator->getIsolationGroupPosition(groups[2]), 4.0 * std::sin(2 * std::numbers::pi / 3), 2.0,
             "then the next");

    client.expectLog("location does not exist for 31");
    expectAt(locator->getProvincePosition(*Province::Get(31)), 40031, 0, "a hidden province keeps its own place");

    province(30, Province::kStatusOpen);
    expectAt(locator->getProvincePosition(*Province::Get(30)), 0, 0, "without a centre the last layout stays");
    locator->shutdown();
}

TEST_F(RealmLayoutTest, TwoInTheCentreAndTheBaseLocatorsOwnPlaces) {
    province(5, Province::kStatusSuperWonder);
    province(6, Province::kStatusTreasureKingdom);
    const auto locator = make<ProvinceCircleLocator>(
        [] { return all(); }, ProvinceLocator::GroupSource{},
        std::vector<std::set<int>>{{Province::kStatusSuperWonder, Province::kStatusTreasureKingdom}});
    expectAt(locator->getProvincePosition(*Province::Get(5)), 0, -0.75, "");
    expectAt(locator->getProvincePosition(*Province::Get(6)), 0, 0.75, "");
    expectAt(locator->getProvincePosition(*Province::Get(1)), 0, -(0.75 + 1.2), "group 2 with the regular radius");
    locator->shutdown();

    const auto plain = make<ProvinceLocator>([] { return all(); });
    expectAt(plain->getProvincePosition(*Province::Get(5)), 40005, 0, "");
}

TEST_F(RealmLayoutTest, AWondersArtShowsItsContestThenItsShieldThenItsPeace) {
    const double now = serverTime();
    const auto stateOf = [](int id) { return ProvinceScene::WonderStateOf(*Province::Get(id)); };
    syncRecord("Province", "2", {{"status", Province::kStatusOpen}, {"contest_end_time", now + 60}});
    EXPECT_EQ(stateOf(2), "contested");
    syncRecord("Province", "2", {{"contest_end_time", now - 60}, {"protection_end_time", now + 60}});
    EXPECT_EQ(stateOf(2), "protection");
    syncRecord("Province", "2", {{"protection_end_time", now - 60}});
    EXPECT_EQ(stateOf(2), "normal");
    syncRecord("Province", "3", {{"status", Province::kStatusSuperWonder}});
    EXPECT_EQ(stateOf(3), "protection") << "a super wonder out of its contest";
}

} // namespace
} // namespace veldrane
