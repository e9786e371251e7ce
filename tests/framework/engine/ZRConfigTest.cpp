/*
 * Checks how settings from the build's configuration file, the deployment and later changes
 * combine, and what the environment and revision helpers derive from them. The file is written
 * first and then client.restart() makes the configuration read it.
 */
#include "framework/engine/ZRConfig.h"

#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// A false or 0 in the file is present, not absent, so neither the deployment nor the default of
// true replaces the false. A 0 still counts as on, since isOn does not treat numbers as flags.
TEST(ZRConfig, TheDeploymentFillsOnlyWhatTheBuildLeavesAbsent) {
    TestClient client;
    client.writeContent("config/ZRConfig.json", R"({"enable_ab_splash_testing": false, "frame_rate": 0})");
    client.restart();

    EXPECT_FALSE(ZRConfig::isOn("enable_ab_splash_testing", true));
    EXPECT_TRUE(ZRConfig::isOn("frame_rate"));
    EXPECT_TRUE(ZRConfig::isOn("enable_localization", true));
    EXPECT_EQ(ZRConfig::text("deployment"), "yarl");
    EXPECT_EQ(ZRConfig::get("crash_reporter_url"), ZRConfig::get("crash_reporter_endpoints")["staging"]);
    EXPECT_TRUE(getDefaultCrashReporterUrl().ends_with("/v1"));

    // Replacing drops the deployment's values as well; they return with the restart.
    ZRConfig::replace({{"name", "Other"}});
    EXPECT_TRUE(ZRConfig::get("deployment").isAbsent());
    client.restart();
    EXPECT_EQ(ZRConfig::text("deployment"), "yarl");
}

TEST(ZRConfig, ADamagedFileCountsAsEmpty) {
    TestClient client;
    client.writeContent("config/ZRConfig.json", "[1,");
    client.expectLog("Ignoring the configuration file config/ZRConfig.json");
    client.restart();

    EXPECT_TRUE(ZRConfig::get("name").isAbsent());
    EXPECT_EQ(ZRConfig::text("deployment"), "yarl");
}

TEST(ZREnv, FollowsTheEnvironmentOfTheMoment) {
    TestClient client;
    // An absent environment counts as internal and not as production, while "staging" is both.
    const struct {
        Value environment;
        bool production, internal;
    } cases[] = {{{}, false, true}, {"live", true, false}, {"staging", true, true}, {"qa", false, true}};
    for (const auto& [environment, production, internal] : cases) {
        ZRConfig::set("environment", environment);
        EXPECT_EQ(ZREnv::IsProduction(), production) << environment.toString();
        EXPECT_EQ(ZREnv::IsInternal(), internal) << environment.toString();
    }
}

TEST(GameGitSha, IsTheStampedRevision) {
    TestClient client;
    // There is no restart between the two writes, so the revision is read anew for the second
    // call. The line break at its end is dropped.
    client.writeContent("config/revision.txt", "");
    EXPECT_EQ(GameGitSha(), "n/a");
    client.writeContent("config/revision.txt", "4f2a9c1\n");
    EXPECT_EQ(GameGitSha(), "4f2a9c1");
}

} // namespace
} // namespace veldrane
