/*
 * Registers the game's synced and static classes on a plain client and checks what follows: the
 * order of change events, the sync modes, the source of the home province and the constants of a
 * sheet. Each test calls a register function before it looks up a class or feeds in data.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/User.h"
#include "game/boot/UlvStaticData.h"
#include "game/boot/UlvSyncedData.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::Contains;
using testing::ElementsAre;

TEST(UlvSyncedData, OrderedClassesComeFirstWithTheirClassUpdates) {
    const TestClient client;
    UlvSyncedData::Register();
    std::vector<std::string> events;
    Connections connections;
    for (const std::string name : {"User", "Hero", "EmpireResearch", "ChestSpenderSchedule"}) {
        // The name is captured by copy because the loop variable is gone when the listener runs. A
        // leading slash marks the class-wide update.
        connections += SyncedData::FindClass(name)->_addListener([&, name] { events.push_back(name); });
        connections += SyncedData::FindClass(name)->_addClassListener([&, name] { events.push_back("/" + name); });
    }

    // The user comes last in this text and yet is announced first, so registration decides the
    // order. User and Hero finish with their class update one at a time; the other two classes
    // report their records first and their class updates together afterwards.
    syncRecords(R"({"research": {"1": {}}, "hero": {"1": {}}, "SpenderSchedule": {"1": {}},
                    "user": {"42": {"account_tier": 2}}})");
    EXPECT_THAT(events, ElementsAre("User", "/User", "Hero", "/Hero", "EmpireResearch", "ChestSpenderSchedule",
                                    "/EmpireResearch", "/ChestSpenderSchedule"));
    EXPECT_EQ(User::current()->id(), 42);
    EXPECT_TRUE(User::current()->isPrestigeAccount());
}

TEST(UlvSyncedData, SalesAreLeftOutOfTheAutomaticSync) {
    const TestClient client;
    UlvSyncedData::Register();
    const SyncedRegistry& registry = SyncedRegistry::GetInstance();
    EXPECT_THAT(registry.classKeys(SyncMode::SyncManual), ElementsAre("empireinappsale"));
    EXPECT_EQ(registry.classKeys(SyncMode::SyncRequired).front(), "user");
    // Times(1) also catches a class that is registered twice.
    EXPECT_THAT(registry.classKeys(SyncMode::SyncDelayed), Contains("EmpireTreasureJournal").Times(1));
}

TEST(UlvSyncedData, TheHomeProvinceIsTheCurrentEmpires) {
    const TestClient client;
    UlvSyncedData::Register();
    syncRecord("empire", "1", {{"home_province_id", 7}});
    SyncedClass& empires = *SyncedData::FindClass("Empire");
    // The default province is read from the current empire, so the synced empire has to be made
    // current first.
    empires.setCurrent(empires.Get("1"));
    EXPECT_EQ(GameFeatureProvince::GetDefaultProvinceId(), 7);
}

TEST(UlvStaticData, DeclaresPlainSheetsAndConstants) {
    const TestClient client;
    UlvStaticData::RegisterSimple();
    ASSERT_NE(StaticData::FindClass("HeroRarity"), nullptr);
    // The constant is looked up by the sheet's name in capitals without its ending, and the number
    // 4 comes back as text.
    defineSheet("SetBonusSheetConstants", R"({"MAX": 4})");
    EXPECT_EQ(SheetConstants::Get("SETBONUS", "MAX"), "4");
}

} // namespace
} // namespace veldrane
