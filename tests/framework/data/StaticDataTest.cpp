/*
 * Feeds sheets of JSON rows to the static registry and checks the records, lookups and caches that
 * result. Trinket plays the part of a concrete record type: Load collects the uids of its visible
 * rows in a cache, and _update derives a field from a record of another sheet. Rows come either
 * from content files through loadSheets or directly through defineSheet and defineRow. The fixture
 * registers Trinket first and switches the sample content off.
 */
#include "framework/data/KeyValueSheetModel.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticDataIndexCache.h"
#include "framework/data/StaticRegistry.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

class Trinket final : public StaticRecord<Trinket> {
public:
    struct Cache {
        std::vector<std::string> uids;
    };

    static void Load() {
        // The assignment returns the emptied member itself. Starting from empty matters because
        // Load runs again after changes and would otherwise keep the uids of rows that are gone.
        auto& uids = Runtime::get<Cache>().uids = {};
        for (const Trinket* trinket : GetAll())
            uids.push_back(trinket->uid());
    }

    RequirementAnswer meetsRequirement(double requirement) const override {
        // The answer holds whether the requirement is met, the amount owned and the amount
        // required.
        return {number("owned"_k) >= requirement, number("owned"_k), requirement};
    }

    std::string makerName;

private:
    void _update() override {
        // The name must also be cleared when no maker is found, because a record is refreshed in
        // place and would keep the name from its former row.
        const StaticData* maker = FetchByUID(text("maker"_k));
        makerName = maker ? maker->getName() : "";
    }
};

class StaticDataTest : public testing::Test {
protected:
    StaticDataTest() { Trinket::Subclass(); }

    static const std::vector<std::string>& cached() { return Runtime::get<Trinket::Cache>().uids; }

    TestClient client{{.sampleContent = false}};
};

TEST_F(StaticDataTest, LoadsSheetsAndRefreshesRecordsInPlace) {
    // An id may be a number or a numeric text, and Get finds a record by either form as well as by
    // its uid.
    client.writeContent("sheets/Trinket.json",
                        R"([{"id": 1, "uid": "ring", "maker": "smith"}, {"id": "2", "uid": "pin"}])");
    client.writeContent("sheets/Workshop.json", R"([{"id": 1, "uid": "smith", "name": "smith_name"}])");
    StaticRegistry::GetInstance().loadSheets();

    const Trinket* ring = Trinket::Get(1);
    const Trinket* pin = Trinket::Get("2");
    ASSERT_TRUE(ring && pin);
    EXPECT_EQ(Trinket::Get("ring"), ring);
    EXPECT_EQ(StaticData::FetchByUID("pin"), pin);
    EXPECT_EQ(StaticData::GetClassnameByUid("smith"), "Workshop");
    EXPECT_EQ(Value(ring)["classname"].text(), "Trinket");
    // The maker stands in another sheet, so this name can only be right if _update ran with both
    // sheets loaded.
    EXPECT_EQ(ring->makerName, "smith_name");

    int activations = 0;
    const Connection connection = Trinket::AddActivateListener([&] { ++activations; });
    // The uid identifies a row across versions of a sheet: ring keeps its object although its id
    // changes from 1 to 9. Its new row names no maker.
    defineSheet("Trinket", R"([{"id": 3, "uid": "comb"}, {"id": 9, "uid": "ring"}])");
    EXPECT_EQ(Trinket::Get(9), ring);
    EXPECT_EQ(ring->makerName, "");
    EXPECT_EQ(StaticData::FetchByUID("pin"), nullptr);
    // The row of pin is gone and lookups no longer find it, but the object stays readable for
    // those who still hold a pointer.
    EXPECT_EQ(pin->id(), 2);
    EXPECT_THAT(cached(), ElementsAre("comb", "ring"));
    EXPECT_EQ(activations, 1);
}

TEST_F(StaticDataTest, ATypeRegisteredLateRebuildsItsRecords) {
    class Charm final : public StaticRecord<Charm> {};
    // The row is stored before its type is known, so registering Charm has to rebuild the record.
    // Registering the same name through the base afterwards must not turn it back into a plain
    // record.
    defineRow("Charm", {{"uid", "luck"}});
    Charm::Subclass("Charm");
    StaticData::Subclass("Charm");
    EXPECT_NE(StaticData::FetchByUID("luck")->as<Charm>(), nullptr);
}

TEST_F(StaticDataTest, MalformedRowsAndSheetsAreSkipped) {
    client.expectLog("Sheet Trinket: skipping malformed row");
    client.expectLog("Sheet Broken cannot be read");
    client.writeContent("sheets/Broken.json", "[{");
    // Seven rows are refused: one that is no map, one with neither id nor uid, an id that is no
    // number, a repeated id, a repeated uid, a repeated level and an enormous level. The first row
    // to claim an id or uid keeps it, and pin is fine without an id.
    client.writeContent("sheets/Trinket.json", R"([7, {}, {"id": "x", "uid": "a"}, {"id": 1, "uid": "ring"},
        {"id": 1, "uid": "b"}, {"id": 2, "uid": "ring"}, {"uid": "c", "levels": [{"level": 2}, {"level": 2}]},
        {"uid": "d", "levels": [{"level": 1e9}]}, {"uid": "pin"}])");
    StaticRegistry::GetInstance().loadSheets();
    EXPECT_THAT(cached(), ElementsAre("ring", "pin"));
    EXPECT_EQ(client.countLogged("malformed row"), 7);
}

TEST_F(StaticDataTest, ARunOfLevelsIsStoredOnceAndReadPerLevel) {
    // An entry without a level follows its predecessor, so the three entries stand for levels 1, 4
    // and 5. Level 3 has no entry and reads the next one above it, power 5, yet reports 3 as its
    // level. The second row names its level by key instead.
    defineSheet("Trinket", R"([{"id": 1, "levels": [{"power": 1}, {"level": 4, "power": 5}, {"power": 9}]},
                               {"id": 2, "levels": {"3": {"power": 30}}}])");
    const Trinket& trinket = *Trinket::Get(1);
    EXPECT_EQ(trinket.levelCount(), 5);
    EXPECT_EQ(trinket.levelData(3).integer("level"), 3);
    EXPECT_EQ(trinket.levelData(3).integer("power"), 5);
    // Levels count from 1 to levelCount, and anything outside gives fields that do not exist.
    EXPECT_FALSE(trinket.levelData(0).exists() || trinket.levelData(6).exists());
    std::vector<int> stored;
    for (const Fields& entry : trinket.LD_ReverseRawIPairs())
        stored.push_back(entry.integer("level"));
    // The raw iteration visits the stored entries alone, from the highest down, and skips the
    // filled-in levels 2 and 3.
    EXPECT_THAT(stored, ElementsAre(5, 4, 1));
    EXPECT_EQ(Trinket::Get(2)->levelData(3).integer("power"), 30);
}

TEST_F(StaticDataTest, GatesHideRowsAndCachesFollow) {
    defineRow("Trinket", {{"id", 1}, {"uid", "ring"}, {"gate_feature", "RingFeature"}});
    defineRow("Trinket",
              {{"uid", "pin"}, {"gate_starts", TestClient::kStartTime + 5}, {"gate_ends", TestClient::kStartTime + 9}});
    // Built while the gate is closed, this index has to follow when the gate opens.
    StaticDataIndexCache<Trinket, int> byId(
        [](auto& index, const Trinket& trinket) { index[trinket.id()] = &trinket; });
    EXPECT_FALSE(Trinket::Get(1) || StaticData::FetchByUID("ring") || byId.get(1));

    setFeature("RingFeature");
    EXPECT_TRUE(Trinket::Get(1) && StaticData::FetchByUID("ring") && byId.get(1));
    // Six seconds in, pin is between its start at 5 and its end at 9. Four more bring the clock to
    // 10 and hide it again.
    client.advance(6);
    EXPECT_THAT(cached(), ElementsAre("ring", "pin"));
    client.advance(4);
    setFeature("RingFeature", false);
    EXPECT_THAT(cached(), ElementsAre());
}

TEST_F(StaticDataTest, RequirementsAskTheirDefinitions) {
    defineRow("Trinket", {{"uid", "ring"}, {"owned", 2}});
    EXPECT_TRUE(StaticData::RequireAll({{"ring", 2}}));
    // A uid without a record fails the whole set, even though ring is met.
    EXPECT_FALSE(StaticData::RequireAll({{"ring", 2}, {"unknown", 1}}));
    const auto resolved = StaticData::RequireAllAndResolve({{"ring", 3}});
    EXPECT_THAT(resolved, ElementsAre(testing::FieldsAre("ring", false, 2, 3)));
}

TEST_F(StaticDataTest, ConstantsAreTextsInTheirNamespace) {
    client.expectLog("skipping malformed constant ODD");
    KeyValueSheetModel::Subclass("FuelSheetConstants", "FUEL_TELEPORT");
    defineSheet("FuelSheetConstants", R"({"COST": 2.5, "FREE": true, "NAME": "fuel", "ODD": []})");

    // Constants are kept as text: the number 2.5 becomes "2.5" and the boolean true becomes
    // "TRUE".
    EXPECT_EQ(SheetConstants::Get("FUEL_TELEPORT", "COST"), "2.5");
    EXPECT_EQ(SheetConstants::Get("FUEL_TELEPORT", "FREE", "FALSE"), "TRUE");
    // NAME exists but is no number, which gives 0 and not the fallback. ODD was skipped while
    // loading, so it counts as missing and gives the fallback 7.
    EXPECT_EQ(SheetConstants::GetNumber("FUEL_TELEPORT", "NAME", 7), 0);
    EXPECT_EQ(SheetConstants::GetInteger("FUEL_TELEPORT", "ODD", 7), 7);
    // A namespace must match as a whole, and FUEL is only the beginning of one.
    EXPECT_FALSE(SheetConstants::Namespace("FUEL").exists());
    EXPECT_EQ(SheetConstants::Get("FUEL", "COST", "1"), "1");
}

} // namespace
} // namespace veldrane
