/*
 * Tests hero loadouts from their synced records up to the drop-down that equips them. Records
 * keyed by hero and slot supply gear, points and names, while city and hero bonuses decide how
 * many slots are open. The controller fills the slot list and routes an equip to a refusal popup,
 * a free request or a shop popup. All tests share one fixture whose hero 1 wears slot 1 and has
 * four open slots, and several expected numbers rest on that.
 */
#include "game/military/heroes/presets/HeroPreset.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Sets up one active level 10 hero, the sheets that presets read and the feature flag for presets.
// Tests add only the preset records they need, so a slot without a record starts out empty.
class HeroPresets : public testing::Test {
protected:
    HeroPresets() {
        syncPlainPlayer();
        defineSheet("CustomHeroDefinition", R"([{"id": 1, "uid": "herodef_arin"}, {"id": 2, "uid": "herodef_vessa"}])");
        defineSheet("HeroSkillCategory", R"([{"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0},
            {"id": 2, "uid": "hero_skill_category_monster", "type": "Monster", "type_id": 1}])");
        defineSheet("HeroSkill", R"([{"id": 7, "uid": "skill_edge", "type": "Hero",
            "levels": [{"benefit": {"atk": 5}}, {"benefit": {"atk": 12}}]}])");
        // Slots come from the current city with the current hero's own bonus; free equips from the city alone.
        defineSheet("HeroPresetTarget",
                    R"([{"uid": "hp_slots", "usage_type_id": 1}, {"uid": "hp_free", "usage_type_id": 2}])");
        defineSheet("NamedBonus", R"([
            {"uid": "preset_slots", "target": "hero_preset", "formula": "addition", "target_params": "hp_slots"},
            {"uid": "preset_free", "target": "hero_preset", "formula": "addition", "target_params": "hp_free"},
            {"uid": "atk", "name": "atk_name", "unit": "single", "display": true, "display_category": "combat"}])");
        defineSheet("NamedBonusCategory", R"([{"uid": "combat"}])");
        // Open slots are 3 from the city plus 1 from the hero, 4 in total; the tests use slot 5 as
        // the first locked one.
        syncRecord("citybonus", "1", {{"preset_slots", 3}});
        syncRecord("hero", "1", {{"level", 10}, {"is_active", 1}, {"status", 0}, {"preset_slot_id", 1}});
        syncRecord("herobonus", "1", {{"preset_slots", 1}});
        setFeature("HeroPresetFeature");
    }

    // Looks up a preset of hero 1; slot 2 matches the record key "1.2", hero first and slot
    // second.
    static Ref<HeroPreset> preset(int slot) { return HeroPreset::Find(1, slot); }
    static HeroPresetController& controller() { return HeroPresetController::GetInstance(); }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(HeroPresets, EquipsArriveAsTextAndLiveItemsOrPointsKeepAPresetFromBeingEmpty) {
    // Equips map an equip slot to an item id. Both arrive as text, either in a map or as one JSON
    // string, and are read as integers. An id of "0" stays in the map as 0.
    syncRecord("hero_preset", "1.2", {{"equips", Value{{"1", "812"}, {"4", "0"}}}, {"desc", ""}});
    EXPECT_EQ(preset(2)->equips(), (std::map<int, int>{{1, 812}, {4, 0}}));
    syncRecord("hero_preset", "1.3", {{"equips", R"({"2": "813"})"}, {"assigned_points_monster", 4}});
    EXPECT_EQ(preset(3)->getEquipItemOn("2"), 813);
    // A null slot gives no value instead of falling back to some item.
    EXPECT_EQ(preset(3)->getEquipItemOn(Value()), std::nullopt);

    EXPECT_TRUE(preset(2)->isEmptyPreset()) << "item 812 is not the player's";
    defineSheet("CraftCore", R"([{"id": 1, "uid": "core_1", "type": "helm", "output_duration": 60}])");
    // The item now belongs to the player, but its self-destruct time is five seconds past, so it
    // does not fill the preset.
    syncRecord("craftitem", "812", {{"item_id", 1}, {"craft_type", 1}, {"self_destruct_ts", serverTime() - 5}});
    EXPECT_TRUE(preset(2)->isEmptyPreset()) << "a core past its self-destruction counts for nothing";
    // Zero means that no self-destruction is set, not a moment long past, so the item is live.
    // Only this field is sent; the rest of the item's record stays as synced before.
    syncRecord("craftitem", "812", {{"self_destruct_ts", 0}});
    EXPECT_FALSE(preset(2)->isEmptyPreset());
    EXPECT_FALSE(preset(2)->isEmptyPreset(0)) << "a live item keeps it whatever the tree";

    // The argument picks one skill tree, 0 for hero and 1 for monster. The 4 monster points of
    // slot 3 therefore count for tree 1 but not for tree 0.
    EXPECT_FALSE(preset(3)->isEmptyPreset(1));
    EXPECT_TRUE(preset(3)->isEmptyPreset(0)) << "only the monster tree has points, and item 813 is not the player's";

    // An empty desc gives a default text built from the slot number, and the editing text has its
    // own prompt.
    EXPECT_EQ(preset(2)->getDescription(), "Loadout 2");
    EXPECT_EQ(preset(2)->getEditDescription(), "Name this loadout");
    syncRecord("hero_preset", "1.2", {{"desc", "Siege"}});
    EXPECT_EQ(preset(2)->getDescription(), "Siege");
}

TEST_F(HeroPresets, SlotCountsTheHerosOwnBonusAndTheListFillsLockedGapsWithLocalPresets) {
    EXPECT_EQ(HeroPreset::GetPresetSlotBonus(), 4);
    syncRecord("citybonus", "1", {{"preset_slots", 3}, {"preset_free", 2}});
    // The hero's 5 would make 7 free equips if it counted; the expected 2 comes from the city
    // alone.
    syncRecord("herobonus", "1", {{"preset_slots", 1}, {"preset_free", 5}});
    EXPECT_EQ(HeroPreset::GetFreePresetEquipBonus(), 2) << "the hero's own bonus does not count";

    syncRecord("hero_preset", "1.2", {{"equips", Value::map()}});
    syncRecord("hero_preset", "2.1", {{"equips", Value::map()}});
    const auto& all = controller().getAllPresets();
    // The list covers slots 1 to 4 of the current hero. Slot 2 is the synced record and the slots
    // without one get local presets. The record "2.1" belongs to hero 2 and must not add a fifth
    // entry.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at("1.2"), preset(2));
    EXPECT_TRUE(all.at("1.4")->isLocal());
    EXPECT_EQ(all.at("1.4")->slot_id(), 4);
    EXPECT_FALSE(controller().getPresetOnSlot(5));
    EXPECT_EQ(HeroPreset::GetByHero(2).size(), 1u);

    setConstant("SETBONUS", "PRESET_SLOT_FEATURES", "PresetRowTwo,PresetRowThree");
    EXPECT_EQ(HeroPreset::GetPresetSlotRelatedFeatures(), (std::vector<std::string>{"PresetRowTwo", "PresetRowThree"}));
}

// The city total of 20 already holds the 5 atk of skill 7 at level 1. The preset has the same
// skill at level 2, worth 12, so 5 is taken out and 12 put in: 20 - 5 + 12 = 27. Without the
// subtraction the skill would count twice.
TEST_F(HeroPresets, BenefitStatsSwapLearnedSkillsForThePresetsOwn) {
    syncRecord("citybonus", "1", {{"preset_slots", 3}, {"atk", 20}});
    syncRecord("boundheroskill", "1.7", {{"hero_id", 1}, {"skill_id", 7}, {"type", 0}, {"level", 1}});
    syncRecord("hero_preset", "1.2", {{"equips", Value::map()}});
    // The key reads hero 1, slot 2, skill 7, which ties the skill level to one preset and not to
    // the hero's learned skills.
    syncRecord("preset_hero_skill", "1.2.7", {{"level", 2}});
    const CountMap stats = preset(2)->getBenefitStats();
    ASSERT_TRUE(stats.contains("atk"));
    EXPECT_EQ(stats.at("atk"), 20 - 5 + 12);
    EXPECT_FALSE(stats.contains("preset_slots")) << "only the hero benefit list's uids";
}

TEST_F(HeroPresets, EquippingExplainsRefusalsAndTakesTheFreeOrThePaidPath) {
    std::vector<int> opened;
    int edits = 0;
    // The callbacks capture the local vector and counter by reference, so the copies made below
    // for other slots report into the same two variables.
    const HeroPresetRequest request{.preset_slot_id = 1,
                                    .open_store_callback = [&](int slot) { opened.push_back(slot); },
                                    .showPresetPage = [&] { ++edits; }};

    controller().equipPresetFromSlot(request);
    client.frame();
    EXPECT_EQ(screen.text("description"), "Your hero already wears this loadout.");
    screen.tap("ok");
    EXPECT_EQ(edits, 1) << "the popup leads to the editing page";

    HeroPresetRequest locked = request;
    // Slot 5 lies past the four open ones and has no points either; the popup names the lock, not
    // the emptiness.
    locked.preset_slot_id = 5;
    controller().equipPresetFromSlot(locked);
    client.frame();
    EXPECT_EQ(screen.text("description"), "That loadout slot is not open yet.");
    screen.tap("ok");
    EXPECT_EQ(edits, 1) << "no edit button for a locked slot";

    // Slot 2 is open but has no record yet, so this request gets past the slot check and stops at
    // the empty loadout.
    HeroPresetRequest second = request;
    second.preset_slot_id = 2;
    controller().equipPresetFromSlot(second);
    client.frame();
    EXPECT_EQ(screen.text("description"), "This loadout is empty. Give it gear or skill points first.");
    screen.tap("ok");

    // Three hero points are enough to make slot 2 non-empty, so the same request now passes the
    // refusals. The feature then selects the free path, and the option puts a confirmation in
    // front of it.
    syncRecord("hero_preset", "1.2", {{"assigned_points_hero", 3}});
    setFeature("GearPresetNoResearchFeature");
    GameSettings::SetOption("free_hero_preset_confirm", 1);
    controller().equipPresetFromSlot(second);
    client.frame();
    EXPECT_EQ(opened, std::vector<int>{2}) << "told when the confirmation opens";
    // Opening the confirmation sends nothing; the request leaves only after ok is tapped.
    EXPECT_EQ(client.server().count("hero/use_free_equip_hero_preset"), 0);
    screen.tap("ok");
    ScriptedRequest& free = client.server().next("hero/use_free_equip_hero_preset");
    EXPECT_EQ(free.params["preset_slot_id"_k].integer(), 2);
    free.answer();
    client.frame();
    EXPECT_EQ(opened, (std::vector<int>{2, 2})) << "and again when the equip is done";

    // With the feature off the same slot takes the paid path. The count of 1 below is the earlier
    // free request, so no second one was sent.
    setFeature("GearPresetNoResearchFeature", false);
    controller().equipPresetFromSlot(second);
    client.frame();
    EXPECT_EQ(client.server().count("hero/use_free_equip_hero_preset"), 1) << "nothing is sent on the paid path";
    EXPECT_TRUE(screen.isOpen("v_single_item_popup.rml")) << "the shop's one loadout scroll of this hero's kind";
    EXPECT_EQ(screen.text("name"), "Arin's Loadout Scroll");
}

TEST_F(HeroPresets, UnsettingOneItemWaitsForItsFeatureWhileSettingDoesNot) {
    // The expected log line must be announced before the call that writes it.
    client.expectLog("feature not enabled");
    EXPECT_FALSE(HeroPresetController::UnsetEquipment(2, 4, 812));
    EXPECT_EQ(client.server().count("hero/preset_unset_item"), 0);
    // The same arguments go through here although the feature that blocked the unset is still off.
    // In the request, 812 travels as item_slot_id and 4 as equip_slot_id, so swapping the last two
    // arguments would equip the wrong thing.
    HeroPresetController::PresetEquipment(2, 4, 812);
    ScriptedRequest& set = client.server().next("hero/preset_equip_item");
    EXPECT_EQ(set.params["item_slot_id"_k].integer(), 812);
    EXPECT_EQ(set.params["equip_slot_id"_k].integer(), 4);
}

} // namespace
} // namespace veldrane

namespace veldrane {
namespace {

TEST_F(HeroPresets, TheDropDownListsOfferedSlotsLockedOnesIncludedAndSendsTapsToTheEquipFlow) {
    setFeature("GearPresetNoResearchFeature");
    // The points matter as much as the name: without them, tapping row 2 at the end would stop at
    // the empty loadout popup.
    syncRecord("hero_preset", "1.2", {{"desc", "Siege"}, {"assigned_points_hero", 2}});
    screen.open("hero_equipment_V3.rml", {{"hero", Hero::Get(1)}});
    client.frame();
    EXPECT_TRUE(screen.isVisible("hero_presets_btn"));
    EXPECT_FALSE(screen.isVisible("preset_drop_down"));

    screen.tap("hero_presets_btn");
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("preset_drop_down"));
    EXPECT_TRUE(screen.isVisible("edit_preset_btn"));
    // Collects the slot numbers of the rows whose lock icon is showing, that is, whose lock
    // element lacks the "hide" class. Row index 0 is slot 1, hence the added one.
    const auto lockedRows = [&] {
        std::vector<int> locked;
        const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("preset-row");
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (!rows[row]->GetElementById("lock")->IsClassSet("hide"))
                locked.push_back(static_cast<int>(row) + 1);
        }
        return locked;
    };
    EXPECT_EQ(lockedRows(), (std::vector<int>{5, 6, 7, 8, 9, 10})) << "ten rows are offered and four are open";
    const std::vector<std::string> names = screen.childTexts("preset_drop_down");
    ASSERT_GE(names.size(), 2u);
    EXPECT_NE(names[0].find("Loadout 1"), std::string::npos);
    EXPECT_NE(names[1].find("Siege"), std::string::npos);
    // The hero wears slot 1, so a single row has its toggle on although four slots are open.
    EXPECT_EQ(screen.visibleWithClass("hero_presets_toggle_on").size(), 1u) << "only the worn loadout";

    screen.tap("hero_presets_btn");
    client.frame();
    EXPECT_FALSE(screen.isVisible("preset_drop_down"));
    // Closing and opening again must reuse the rows. A second set added beside the first would
    // give 12 locked rows instead of 6, and 20 rows instead of the 10 checked below.
    screen.tap("hero_presets_btn");
    client.frame();
    EXPECT_EQ(lockedRows().size(), 6u) << "the rows were built once and still show";

    const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("preset-row");
    ASSERT_EQ(rows.size(), 10u);
    // Index 4 is slot 5, the first locked one.
    screen.tap(rows[4]);
    client.frame();
    EXPECT_NE(screen.text("description").find("academy"), std::string::npos) << "a locked slot leads to research";
    // The research popup has to go before the next tap, so that the ok tapped later belongs to the
    // equip confirmation of slot 2.
    Popup::Close("confirm_popup.rml");
    client.frame();

    // Index 1 is slot 2, which is open and has points. The tap runs through the controller's free
    // path, and the request carries the slot number 2, not the row index.
    screen.tap(rows[1]);
    client.frame();
    screen.tap("ok");
    EXPECT_EQ(client.server().next("hero/use_free_equip_hero_preset").params["preset_slot_id"_k].integer(), 2);
}

} // namespace
} // namespace veldrane
