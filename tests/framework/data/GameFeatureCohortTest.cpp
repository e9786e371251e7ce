/*
 * Checks which cohort decides whether a feature is active. A cohort record maps feature names to
 * activation times, and the listeners for a feature follow the default cohort alone. The province
 * variant asks the default cohort for the home province and the record Province.<id> for a foreign
 * one, with the home province supplied by an installed hook.
 */
#include "framework/data/GameFeatureCohort.h"

#include "framework/data/GameFeatureProvince.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

TEST(GameFeatureCohort, ListenersFollowTheDefaultCohort) {
    const TestClient client;
    std::vector<std::string> events;
    Connections connections;
    connections += GameFeatureCohort::addActivateListener("Fish", [&] { events.push_back("on"); });
    connections += GameFeatureCohort::addDeactivateListener("Fish", [&] { events.push_back("off"); });
    connections += GameFeatureCohort::_addClassListener([&] { events.push_back("class"); });

    // The record arrives before its cohort is the default one, so only the class listener hears of
    // it and Fish stays inactive.
    syncRecord("GameFeatureCohort", "Province.7", {{"Fish", 100}});
    EXPECT_FALSE(GameFeatureCohort::isActive("Fish"));
    GameFeatureCohort::setDefaultCohortUid("Province.7");
    EXPECT_EQ(GameFeatureCohort::getActivateTs("Fish"), 100);
    // From here on Fish is also active by itself. Deleting the record therefore gives a class
    // event only, and off follows when setFeature withdraws it.
    setFeature("Fish");
    deleteRecord("GameFeatureCohort", "Province.7");
    setFeature("Fish", false);

    EXPECT_THAT(events, testing::ElementsAre("class", "on", "class", "class", "class", "off", "class"));
    EXPECT_EQ(GameFeatureCohort::getActivateTs("Fish"), std::nullopt);
}

TEST(GameFeatureProvince, AsksTheCohortOfAForeignProvince) {
    struct Home final : HomeProvinceHook {
        std::optional<int> getHomeProvinceId() const override { return 7; }
    };
    TestClient client;
    client.expectLog("No current empire!");
    // Without a hook that knows the home province, the answer is 0 and an error is logged.
    EXPECT_EQ(GameFeatureProvince::GetDefaultProvinceId(), 0);

    Runtime::install<HomeProvinceHook, Home>();
    syncRecords(R"({"GameFeatureCohort": {"Beta": {"Fish": 1}, "Province.9": {"Hunt": 1}}})");
    GameFeatureCohort::setDefaultCohortUid("Beta");
    // Province 7 is home, so naming it gives the same answer as naming none: both ask Beta,
    // although no record Province.7 exists.
    EXPECT_TRUE(GameFeatureProvince::isActive("Fish") && GameFeatureProvince::isActive("Fish", 7));
    EXPECT_FALSE(GameFeatureProvince::isActive("Fish", 9) || GameFeatureProvince::isActive("Hunt"));
    EXPECT_TRUE(GameFeatureProvince::isActive("Hunt", 9));
}

} // namespace
} // namespace veldrane
