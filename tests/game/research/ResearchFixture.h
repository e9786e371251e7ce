/*
 * Sets up the client, screen and city that the research tests share, and gives them helpers that
 * write records as the server would. Tests change state through the sync helpers and pick up the
 * client's outgoing calls with request.
 */
#pragma once

#include "game/city/City.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

/// A plain player with the sample research sheets, a stronghold and an academy of level 2.
class ResearchFixture : public testing::Test {
protected:
    static constexpr int kForestry = 1001;
    static constexpr int kAgriculture = 1002;
    static constexpr int kMasonry = 1003;
    static constexpr int kScholarship = 1004;
    static constexpr int kInstantStudy = 1005;
    static constexpr int kAcademySlot = 30;

    ResearchFixture() {
        syncPlainPlayer();
        syncBuilding(1, "building_u_stronghold", 5);
        setAcademy(2);
        CityTimerManager::Init();
    }

    static void setAcademy(int level) { syncBuilding(kAcademySlot, "building_c_urban_academy", level); }
    static HeroesSourceContext source() { return HeroesSourceContext::CreateLegacyContext(); }
    static const Research& research(int id) { return *Research::Get(id); }
    /// A record as the server sends it.
    static void syncResearch(int id, const Value& fields) { syncRecord("research", std::to_string(id), fields); }
    // Writes the end under both pairs of names, starts and ends as well as start_time and
    // completion_time, so that they agree.
    static void syncRunning(int id, int level, double seconds) {
        syncResearch(id, {{"level", level},
                          {"starts", serverTime()},
                          {"ends", serverTime() + seconds},
                          {"start_time", serverTime()},
                          {"completion_time", serverTime() + seconds}});
    }
    // Sends false for the times instead of leaving them out: a sync keeps the fields it does not
    // name, so a running study would otherwise go on.
    static void syncIdle(int id, int level) {
        syncResearch(id, {{"level", level}, {"starts", false}, {"ends", false}});
    }
    static void own(int itemId, double count) {
        syncRecord("EmpireInventory", std::to_string(itemId), {{"item_id", itemId}, {"item_count", count}});
    }

    // Runs one frame first, so that a call the test has just triggered can reach the scripted
    // server.
    ScriptedRequest& request(std::string_view name) {
        client.frame();
        return client.server().next(name);
    }

    // Must stay declared before screen, which is built from it; members are initialised in order
    // of declaration.
    TestClient client{{.game = true}};
    Screen screen{client};
};

} // namespace veldrane
