/*
 * Opens the troops popup and builds the rally table in a test screen, then reads the rendered
 * elements back as text to check their order, totals and names. Most popup tests sync hero, army
 * and unit records first, open the document with its parameters and let a frame pass before they
 * read; for reinforcements the scripted server's answer has to come in between. The last two tests
 * need no page: they ask combat presets and formation cells directly for their values.
 */
#include "framework/ui/documents/DocumentController.h"
#include "game/military/marches/formation/MarchComponents.h"
#include "game/military/marches/presets/CombatPreset.h"
#include "game/military/marches/views/ArmyTroopViews.h"
#include "game/military/troops/DeploymentGroup.h"
#include "platform/rml/Document.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The sample units: swordsmen (1) and riders (3) of the troop group, spike traps (7) of the trap group.
class ArmyViews : public testing::Test {
protected:
    ArmyViews() { syncPlainPlayer(100); }

    // Reads the page anew on each call, in document order, so the tests can rely on positions. A
    // list taken before a frame or an answer does not follow later changes.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        const Ref<rml::Element> details = screen.find("details");
        for (const Ref<rml::Element>& row : details->GetElementsByClassName("row"))
            texts.push_back(row->GetInnerText());
        return texts;
    }

    TestClient client{{.game = true}};
    // Declared after the client because it is built from it; members are constructed in this
    // order.
    Screen screen{client};
};

TEST_F(ArmyViews, TheTroopsPopupListsTheHeroTheTotalAndTheRowsTrapsLastWithMobileTraps) {
    // The trap (7) is written before the swordsmen (1) on purpose: the order of the rows shows
    // whether traps are moved to the end.
    syncRecords(R"({"hero": {"4": {"level": 7, "name": "Mara"}},
                    "army": {"1.2": {"type": "attack", "state": "advancing", "hero_id": 4},
                             "1.3": {"type": "encamp", "state": "busy"}},
                    "army_unit": {"1.2.7": {"unit_count": 3}, "1.2.1": {"unit_count": 1200}, "1.3.3": {"unit_count": 5}}})");
    screen.open(ArmiesViewTroop::kDocument, {{"city_id", 1}, {"army_id", 2}, {"action", "Attacking"}});
    client.frame();
    const std::vector<std::string> one = rows();
    ASSERT_EQ(one.size(), 5u) << "hero, total, titles and two units";
    EXPECT_NE(one[0].find("Mara"), std::string::npos);
    EXPECT_NE(one[0].find("7"), std::string::npos);
    // 1,200 swordsmen and 3 traps; the 5 riders belong to the other army and stay out.
    EXPECT_NE(one[1].find("1,203"), std::string::npos);
    // Row 3 is the first unit row. The digit 3 can stand only for the traps' count, since 1,200
    // does not contain it.
    EXPECT_NE(one[3].find("3"), std::string::npos) << "traps keep their order without the feature";
    EXPECT_TRUE(screen.find("details")->GetElementsByClassName("row")[3]->IsClassSet("chart_background_dark"));
    screen.document(ArmiesViewTroop::kDocument)->Close();
    client.frame();

    setFeature("MobileTrapsFeature");
    // Without an army_id the popup takes in both armies of the city: 1,200 + 3 + 5 = 1,208, with
    // three unit rows at positions 3 to 5.
    screen.open(ArmiesViewTroop::kDocument, {{"city_id", 1}, {"action", "Out"}});
    client.frame();
    const std::vector<std::string> all = rows();
    ASSERT_EQ(all.size(), 6u) << "the units of both armies";
    EXPECT_NE(all[1].find("1,208"), std::string::npos);
    EXPECT_NE(all[5].find("3"), std::string::npos) << "traps follow the troops";
}

TEST_F(ArmyViews, ReinforcementsAreFetchedForTheTile) {
    screen.open(ArmiesViewTroop::kDocument, {{"request", "get_tile_reinforcement_troops"},
                                             {"tile", Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 9}}},
                                             {"action", "Here"}});
    client.frame();
    // The popup asks as soon as it is open, naming the tile it was given. Its rows are read after
    // the answer and one more frame.
    ScriptedRequest& request = client.server().next("alliance/get_tile_reinforcement_troops");
    EXPECT_EQ(request.params["tile_id"].integer(), 9);
    request.answer({{"hero_name", ""}, {"troops", Value{{"1", 40}}}});
    client.frame();
    // Total, titles and one unit row, so the unit stands at position 2 instead of 3.
    ASSERT_EQ(rows().size(), 3u) << "no hero part";
    EXPECT_NE(rows()[2].find("40"), std::string::npos);
}

/// A hero that bears its kind's name is named in the player's language, one that its owner renamed by the owner's
/// text, in the march's own troops and in the reinforcements of a tile.
TEST_F(ArmyViews, AHeroIsNamedByItsKindsNameOrAsItsOwnerWroteIt) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // The second name has the form of a text key but is no hero kind's name. It must appear as it
    // was written, not be looked up.
    for (const Case& each : {Case{"hero_arin_name", "Arin"}, Case{"mail_delete", "mail_delete"}}) {
        SCOPED_TRACE(each.name);
        syncRecord("hero", "4", {{"level", 7}, {"name", each.name}});
        syncRecord("army", "1.2", {{"type", "attack"}, {"state", "advancing"}, {"hero_id", 4}});
        syncRecord("army_unit", "1.2.1", {{"unit_count", 10}});
        screen.open(ArmiesViewTroop::kDocument, {{"city_id", 1}, {"army_id", 2}, {"action", "Attacking"}});
        client.frame();
        // Stops the test before rows()[0] would read from an empty list.
        ASSERT_FALSE(rows().empty());
        EXPECT_TRUE(rows()[0].starts_with(each.shown)) << rows()[0];
        // The same document is opened again for the tile below, so it is closed first and given a
        // frame.
        screen.document(ArmiesViewTroop::kDocument)->Close();
        client.frame();

        screen.open(ArmiesViewTroop::kDocument, {{"request", "get_tile_reinforcement_troops"},
                                                 {"tile", Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 9}}},
                                                 {"action", "Here"}});
        client.frame();
        client.server()
            .next("alliance/get_tile_reinforcement_troops")
            .answer({{"hero_name", each.name}, {"hero_level", 3}, {"troops", Value{{"1", 40}}}});
        client.frame();
        ASSERT_FALSE(rows().empty());
        EXPECT_TRUE(rows()[0].starts_with(each.shown)) << rows()[0];
        screen.document(ArmiesViewTroop::kDocument)->Close();
        client.frame();
    }
}

TEST_F(ArmyViews, TheRallyTableShowsTrapsOnlyWhenThereAreSome) {
    const Ref<UIDocument> page = screen.openMarkup("<div id='rally'/>");
    const Ref<rml::Element> parent = page->GetElementById("rally");
    // Units 1 and 3 are both of the troop group: two cells and no trap title. The second build
    // swaps the riders for traps, and its cells are counted inside traps_table, so the swordsmen's
    // cell cannot be mistaken for one.
    RallyTroopTable::BuildTable(parent, Value{{"1", 10}, {"3", 2}});
    EXPECT_EQ(parent->GetElementsByClassName("troops_cell").size(), 2u);
    EXPECT_FALSE(parent->GetElementById("donated_traps_title"));
    RallyTroopTable::BuildTable(parent, Value{{"1", 10}, {"7", 4}});
    EXPECT_TRUE(parent->GetElementById("donated_traps_title"));
    EXPECT_EQ(parent->GetElementById("traps_table")->GetElementsByClassName("troops_cell").size(), 1u);
}

TEST_F(ArmyViews, PresetsConvertTheirAmountsAndTellWhatTheyHold) {
    syncRecords(R"({"city_unit": {"1.1": {"unit_count": 50}, "1.7": {"unit_count": 2}},
                    "CombatPreset": {"1.2": {"units": {"1": 50, "3": 80, "7": 200}, "deployment_groups": {"trap": 2}},
                                     "1.3": {"units": {}}}})");
    const Ref<CombatPreset> preset = CombatPreset::Get("1.2");
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->slot_id(), 2);
    const DeploymentGroup* troop = DeploymentGroup::GetByUID("troop");
    const DeploymentGroup* trap = DeploymentGroup::GetByUID("trap");
    // Both groups come as pointers from a lookup by name, and the trap group is dereferenced
    // below.
    ASSERT_TRUE(troop && trap);
    // The trap group counts in numbers now, and the preset stored numbers: they are read as they are.
    EXPECT_EQ(preset->getAndValidateUnitValue(trap, 7, 1000), 200);
    EXPECT_EQ(preset->getAndValidateUnitValue(troop, 1, 1001), 50);
    // The unit with the largest stored amount wins: 200 traps against 80 riders and 50 swordsmen.
    // An empty preset answers "-1", so callers must not take the result for a unit id unchecked.
    EXPECT_EQ(preset->getMajorityUnitInPresetId(), "7");
    EXPECT_TRUE(preset->hasTrapUnits());
    EXPECT_FALSE(preset->isEmpty());
    EXPECT_FALSE(preset->hasEnoughUnits(*trap, 100)) << "200 traps asked, 2 at home";
    EXPECT_EQ(CombatPreset::Get("1.3")->getMajorityUnitInPresetId(), "-1");
    EXPECT_TRUE(CombatPreset::Get("1.3")->isEmpty());
    // A preset without a name of its own is called after its slot, the second part of the key
    // "1.3".
    EXPECT_EQ(CombatPreset::Get("1.3")->getDescription(), "Preset 3");

    setConstant("COMBAT", "DEFAULT_UNLOCKED_PRESET_SLOTS", "1");
    syncCityBonuses({{"combat_preset", 2}});
    // One slot by default and 2 from the bonus open slots 1 to 3, so slot 4 stays locked.
    EXPECT_TRUE(CombatPreset::hasUnlockedPresetSlot(3));
    EXPECT_FALSE(CombatPreset::hasUnlockedPresetSlot(4));
}

TEST_F(ArmyViews, FormationCellsNameTheirMonsterAndBeastAndBlankAKeyWithoutText) {
    EXPECT_EQ(ComMarchMonster::MonsterKey(12, 7), "12.7");
    // A key without a text gives a blank cell, so that the player does not see the raw key.
    EXPECT_EQ(ComMarchMonster::LevelDescription("monster_level_without_text"), "");
    EXPECT_EQ(ComMarchMonster::LevelDescription(""), "");
    EXPECT_EQ(ComMarchMonster::LevelDescription("march_send"), "March");
    EXPECT_EQ(ComMarchBeast::BeastName(1), "Swordsman") << "a unit the player has no beast of keeps its name";
}

} // namespace
} // namespace veldrane
