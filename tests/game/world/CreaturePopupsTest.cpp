/*
 * Opens the hero attack and scout popups from creature tiles and checks what they show, when their
 * buttons are held back and which march requests reach the test server. The fixture defines the
 * creatures, a hero and three loaded tiles; a test then syncs further records, opens a popup, lets
 * a few frames pass and reads the screen or counts requests. Records are usually synced before the
 * popup opens because it is filled from them at that moment. Popups, the remembered tile and the
 * request counts outlive a single opening, so tests that open several close or compare them in
 * between.
 */
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/rtt/PrefabRTTScene.h"
#include "framework/ui/widgets/Popup.h"
#include "game/military/marches/screens/HeroPvePopupVariant.h"
#include "game/world/TileFixture.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/screens/ScoutConfirmPopup.h"
#include "platform/app/ServerTime.h"
#include "platform/diagnostics/HeapProbe.h"
#include "platform/gfx/Window.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace veldrane {
namespace {

using namespace WorldMapTileObject;

/// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
void shoot(const std::string& name) {
    // getenv returns null when the variable is not set, so an ordinary run writes no pictures.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

constexpr int kDrake = 71;
constexpr int kWolf = 72;
// Number 73 is left out because the title test defines a combat row under it.
constexpr int kBoar = 74;

/// A creature with a mesh and a solo attack limit on tile 48, a plain one on tile 49, and one drawn from a still
/// picture on tile 50.
class CreaturePopups : public TileFixture {
protected:
    CreaturePopups() {
        // The popup shows the mesh through the prefab of the same name, here one that holds nothing else.
        client.writeContent(
            "art/world/creature_drake.qdpf",
            R"({"root": {"children": [{"name": "Node 2", "mesh": "creature_drake.qdsm", "scale": [1.6, 1.6, 1.6], "rotation": [20, 30, 0], "position": [0, 6, 0]}]}})");
        // A tile's object_id leads to a row here by id, and the row's ref_uid leads to the combat
        // row by uid. Both links have to match, or the tile finds no level, picture or health for
        // its creature.
        defineRow("WorldMapObjects", {{"id", kDrake},
                                      {"uid", "drake"},
                                      {"object_type", kObjectCreature},
                                      {"ref_uid", "c_drake"},
                                      {"name", "creature_drake_name"},
                                      {"energy_cost", 40}});
        defineRow("WorldMapObjects", {{"id", kWolf},
                                      {"uid", "wolf"},
                                      {"object_type", kObjectCreature},
                                      {"ref_uid", "c_wolf"},
                                      {"name", "creature_wolf_name"},
                                      {"energy_cost", 10}});
        // The uid under solo_attack_data_limit_uid names the UserAttackDataLimit record that the
        // limit tests sync. The pure red colour lets the mesh test recognise the tint.
        defineRow("WorldMapCombatObjects", {{"id", 71},
                                            {"uid", "c_drake"},
                                            {"level", 12},
                                            {"type", "creature_kind_drake"},
                                            {"mesh", "creature_drake.qdsm"},
                                            {"idle", "creature_drake_idle"},
                                            {"color", "255,0,0"},
                                            {"solo_attack_data_limit_uid", "solo_a"},
                                            {"max_health", 100}});
        // With neither a mesh nor a limit, this creature takes the popup's plain path. Its idle
        // name has no extension, unlike the boar's below.
        defineRow("WorldMapCombatObjects", {{"id", 72},
                                            {"uid", "c_wolf"},
                                            {"level", 3},
                                            {"type", "creature_kind_wolf"},
                                            {"idle", "creature_wolf"},
                                            {"max_health", 100}});
        defineRow("WorldMapObjects", {{"id", kBoar},
                                      {"uid", "boar"},
                                      {"object_type", kObjectCreature},
                                      {"ref_uid", "c_boar"},
                                      {"name", "creature_wolf_name"},
                                      {"energy_cost", 10}});
        defineRow("WorldMapCombatObjects", {{"id", 74},
                                            {"uid", "c_boar"},
                                            {"level", 2},
                                            {"type", "creature_kind_wolf"},
                                            {"anim_format", "sprite"},
                                            {"idle", "creature_wolf.png"},
                                            {"max_health", 100}});
        // The attack tests need a hero to send, so an active one is there before any popup opens.
        syncRecord("hero", "1", {{"level", 3}, {"is_active", 1}, {"status", 0}});
        // The tiles come last because they look up the rows defined above when they load.
        answerTiles({{48, {{"overlay", kObjectCreature}, {"object_id", kDrake}, {"health", 100}}},
                     {49, {{"overlay", kObjectCreature}, {"object_id", kWolf}, {"health", 100}}},
                     {50, {{"overlay", kObjectCreature}, {"object_id", kBoar}, {"health", 100}}}});
    }

    void openAttack(int id) {
        // Goes through the same command as a click on the map. The popup is there only after the
        // next frames, so a test may read the screen once this returns.
        WorldPopupCommands::onClickedHeroAttack(*tile(id));
        client.frames(2);
    }
};

TEST_F(CreaturePopups, TheTitleNamesLevelsWorldBossesAndAncientKinds) {
    const WorldMapCombatObjects& wolf = *WorldMapCombatObjects::GetByUID("c_wolf");
    EXPECT_EQ(HeroPvePopupVariant::GetCreatureLevelStr(wolf), "Level 3");
    // The wolf's level is exactly 3, so a creature that just reaches the constant already counts
    // as a world boss.
    setConstant("WORLD", "HEROIC_MONSTER_LEVEL", "3");
    EXPECT_EQ(HeroPvePopupVariant::GetCreatureLevelStr(wolf), "World boss - Wolf");
    // Level 40 is far above the boss level of 3 set before, yet the title says "Ancient": the
    // creature's kind is decided before its level.
    defineRow("WorldMapCombatObjects",
              {{"id", 73}, {"uid", "c_old"}, {"level", 40}, {"pve_type", 2}, {"type", "creature_kind_drake"}});
    EXPECT_EQ(HeroPvePopupVariant::GetCreatureLevelStr(*WorldMapCombatObjects::GetByUID("c_old")), "Ancient Drake");
}

TEST_F(CreaturePopups, AnAncientCreatureSaysWhichStudyItWaitsForBeforeAnyTap) {
    // The drake of the fixture made an ancient one.
    defineRow("WorldMapCombatObjects", {{"id", 71},
                                        {"uid", "c_drake"},
                                        {"level", 40},
                                        {"pve_type", 2},
                                        {"type", "creature_kind_drake"},
                                        {"mesh", "creature_drake.qdsm"},
                                        {"idle", "creature_drake_idle"},
                                        {"max_health", 100}});
    // Makes sure the new row has replaced the fixture's. Otherwise the checks below would run on
    // an ordinary drake, which is never locked.
    ASSERT_EQ(WorldMapCombatObjects::GetByUID("c_drake")->integer("pve_type"_k), 2);
    const std::string study = "Study Ancient Lore at the Academy (Combat, after Field Medicine) before your hero hunts "
                              "ancient creatures.";
    for (const bool studied : {false, true}) {
        // The bonus has to be in place before the popup opens. The first round is locked with 0,
        // the second unlocked with 1.
        syncCityBonuses({{"unlock_ancient_monster", studied ? 1 : 0}});
        openAttack(48);
        ASSERT_TRUE(screen.isOpen("hero_pve_popup.rml")) << studied;
        EXPECT_EQ(screen.isVisible("ancient_note"), !studied);
        // The note's text is filled in both rounds; only its visibility depends on the study.
        EXPECT_EQ(screen.text("ancient_note"), study);
        for (const char* button : {"btn_attack", "btn_attack_max"})
            EXPECT_EQ(screen.hasClass(button, "disabled"), !studied) << button << studied;
        if (!studied)
            shoot("creature_ancient_locked");
        // Closes the popup so that the next round opens a new one under the new bonus.
        Popup::CloseAll();
        client.frames(2);
    }
    // A creature of another kind is never held back by the study.
    syncCityBonuses({{"unlock_ancient_monster", 0}});
    openAttack(49);
    EXPECT_FALSE(screen.isVisible("ancient_note"));
    EXPECT_FALSE(screen.hasClass("btn_attack", "disabled"));
}

TEST_F(CreaturePopups, TheLimitCountsDownToTheNextAttackAndRedrawsWhenItComesBack) {
    const double now = serverTime();
    // Synced before the popup opens. The refill lies 90 seconds ahead, which the timer shows as
    // 01:30, and 3 of 5 attacks are left.
    syncRecord("UserAttackDataLimit", "solo_a",
               {{"max_attacks", 5}, {"attacks_remaining", 3}, {"refill_ts", now + 90}});
    openAttack(48);
    ASSERT_TRUE(screen.isOpen("hero_pve_popup.rml"));
    EXPECT_EQ(screen.text("creature_level"), "Level 12");
    EXPECT_EQ(screen.text("remain_num"), "3/5");
    EXPECT_TRUE(screen.isVisible("countdown_timer"));
    EXPECT_EQ(screen.text("countdown_timer"), "01:30");
    shoot("creature_attack_limit");
    // The server gives one back when the countdown ends; the block is set up again from the record.
    syncRecord("UserAttackDataLimit", "solo_a", {{"attacks_remaining", 5}, {"refill_ts", false}});
    // One second past the 90 lets the countdown end while the popup stays open. The last sync
    // named only two fields, so the 5 after the slash still comes from the first one: a sync
    // changes the fields it names and keeps the others.
    client.advance(91);
    EXPECT_EQ(screen.text("remain_num"), "5/5");
    EXPECT_FALSE(screen.isVisible("countdown_timer"));
    EXPECT_FALSE(screen.isVisible("countdown_timer_label"));
}

TEST_F(CreaturePopups, AnOverdueRefillShowsTheCountWithoutAnEmptyNextIn) {
    // The refill time passed five seconds ago, but no new record has come. The popup keeps showing
    // 2 of 5 and does not add the attack by itself.
    syncRecord("UserAttackDataLimit", "solo_a",
               {{"max_attacks", 5}, {"attacks_remaining", 2}, {"refill_ts", serverTime() - 5}});
    openAttack(48);
    // Gives a countdown three seconds in which to bring the label back, which it must not do.
    client.advance(3);
    EXPECT_TRUE(screen.isVisible("remain_info_container"));
    EXPECT_EQ(screen.text("remain_num"), "2/5");
    // With no time left to count, "next in" would name nothing.
    EXPECT_FALSE(screen.isVisible("countdown_timer_label"));
    EXPECT_FALSE(screen.isVisible("countdown_timer"));
}

TEST_F(CreaturePopups, ACreatureWithoutALimitHidesTheBlockAndShowsItsPlainPicture) {
    openAttack(49);
    ASSERT_TRUE(screen.isOpen("hero_pve_popup.rml"));
    EXPECT_FALSE(screen.isVisible("remain_info_container"));
    EXPECT_FALSE(screen.isVisible("image_rtt"));
    // An idle name without an extension gets .xml added: "creature_wolf" becomes
    // "creature_wolf.xml".
    EXPECT_EQ(screen.find("image_png")->GetAttribute("src"), "creature_wolf.xml");
    // The function that releases the rendered scene is stored only when there is such a scene.
    EXPECT_FALSE(screen.document("hero_pve_popup.rml")->GetScope()["unbind_func"_k].isPresent());
}

TEST_F(CreaturePopups, ACreatureDrawnFromAStillPictureShowsThatPicture) {
    openAttack(50);
    ASSERT_TRUE(screen.isOpen("hero_pve_popup.rml"));
    EXPECT_FALSE(screen.isVisible("image_rtt"));
    // The boar's idle name already ends in .png and is used as it is.
    EXPECT_EQ(screen.find("image_png")->GetAttribute("src"), "creature_wolf.png");
}

TEST_F(CreaturePopups, TheMeshIsRenderedTintedUntilThePopupCloses) {
    openAttack(48);
    // This reference keeps the document after the popup has closed, so that OnUnload can be called
    // on it a second time.
    const Ref<UIDocument> popup = screen.document("hero_pve_popup.rml");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->GetScope()["unbind_func"_k].isFunction());
    EXPECT_TRUE(screen.isVisible("image_rtt"));
    // Each rendered scene is registered under a numbered name, and the test can't know which
    // number this popup got. It tries 0 to 19 and returns null when none is there, which is also
    // how the release is checked below.
    const auto rttScene = [] {
        for (int number = 0; number < 20; ++number) {
            if (const Ref<PrefabRTTScene> scene =
                    SceneManager::GetInstance().getScene("prefabrtt" + std::to_string(number)).as<PrefabRTTScene>())
                return scene;
        }
        return Ref<PrefabRTTScene>();
    };
    client.frames(3);
    shoot("creature_attack_popup");
    const Ref<PrefabRTTScene> scene = rttScene();
    ASSERT_TRUE(scene && scene->pfInstance);
    // The name comes from the prefab written in the fixture's constructor, so the two have to
    // change together.
    const Ref<scenegraph::Node> body = scene->pfInstance->findNamedSubNode("Node 2");
    ASSERT_TRUE(body);
    // The row's "255,0,0" has to arrive on the mesh inside the prefab: full red, no green.
    EXPECT_EQ(body->getColor().r, 255);
    EXPECT_EQ(body->getColor().g, 0);
    screen.tap("close_btn");
    client.frames(2);
    // Closing the popup has to take the scene down too, or it would go on being rendered unseen.
    EXPECT_FALSE(rttScene());
    // A second unload finds nothing left to release.
    HeroPvePopupVariant::OnUnload(popup);
}

TEST_F(CreaturePopups, MarchTimeShowsBoostAndOnlyARealDebuff) {
    openAttack(49);
    const Ref<UIDocument> popup = screen.document("hero_pve_popup.rml");
    // 65 seconds are written as 01:05 and a boost of 0.25 as 25%. A debuff of exactly zero hides
    // its element, so no "-0%" appears.
    HeroPvePopupVariant::SetMarchTimeAndBoost(popup, 65, 0.25, 0.0, 80);
    EXPECT_EQ(screen.text("march_time_one"), "01:05");
    EXPECT_EQ(screen.text("march_boost_one"), "25%");
    EXPECT_FALSE(screen.isVisible("march_boost_debuff_one"));
    HeroPvePopupVariant::SetMarchTimeAndBoost(popup, 65, 0.25, 0.1, 80);
    EXPECT_TRUE(screen.isVisible("march_boost_debuff_one"));
    // The separator leads the text; the element shows it from its first mark.
    EXPECT_EQ(screen.text("march_boost_debuff_one"), "/ -10%");
}

TEST_F(CreaturePopups, AttackingWithoutAnAllianceAsksToJoinOneAndSendsNothing) {
    openAttack(49);
    screen.tap("btn_attack");
    client.frames(2);
    // The fixture's player has no alliance until a test pushes one, as the two tests below do to
    // get past this point.
    EXPECT_EQ(client.server().count("march/attack_creature"), 0);
}

TEST_F(CreaturePopups, AHeroAttackIsCheckedAgainstItsOwnTileNotTheLastEmptyTilesPopup) {
    // The alliance and the energy limit clear the other conditions of an attack, so that the tile
    // is the only thing left that could stop it.
    client.server().pushMessage("alliance", {{"alliance_id", 7}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    syncRecord("herobonus", "1", {{"hero_max_energy_limit", 50}});
    client.frames(2);
    // The last empty tile the player looked at lies in an arena where this city may not march.
    syncRecord("Province", "9", {{"status", Province::kStatusBattleArena}});
    // The first part of the id is the province, which puts this tile in the arena set up above.
    const auto elsewhere = make<WorldMapTile>(WorldMapLocation::IdFromParts(9, 1, 1), Weak<WorldSceneBase>());
    WorldPopupCommands::setTile(elsewhere);
    openAttack(49);
    screen.tap("btn_attack");
    client.frames(2);
    // The request goes out because the check uses tile 49. Had it used the tile remembered by
    // setTile, the arena would have stopped it.
    EXPECT_EQ(client.server().count("march/attack_creature"), 1);
    // The remembered tile is shared by the whole process, so it is cleared before another test can
    // meet it.
    WorldPopupCommands::setTile({});
}

TEST_F(CreaturePopups, TheHerosEnergyIsWeighedAgainstTheCostLessItsReduction) {
    client.server().pushMessage("alliance", {{"alliance_id", 7}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    // The drake costs 40; the hero has 25, which pays for an attack only at half the cost.
    struct Case {
        double reduction;
        int attacks;
    };
    // Without a reduction the cost is 40, more than the 25 at hand, and nothing is sent. At 0.5 it
    // is 40 * 0.5 = 20, which 25 covers, and one attack goes out.
    for (const Case& c : {Case{0, 0}, Case{0.5, 1}}) {
        SCOPED_TRACE(c.reduction);
        syncRecord("herobonus", "1", {{"hero_max_energy_limit", 50}, {"hero_energy_cost_reduction", c.reduction}});
        // Energy is stored multiplied by 3600, so 25 points are 90000. The timestamp of now keeps
        // recovery over time from adding to them.
        syncRecord("hero", "1", {{"energy_x_3600", 25 * 3600}, {"energy_updated_ts", serverTime()}});
        client.frames(2);
        // The server's count runs on through both rounds, so each round compares it with the count
        // before its own attack.
        const int before = client.server().count("march/attack_creature");
        openAttack(48);
        screen.tap("btn_attack");
        client.frames(2);
        EXPECT_EQ(client.server().count("march/attack_creature") - before, c.attacks);
        // When the energy falls short, this popup opens in place of the attack.
        EXPECT_EQ(screen.isOpen("favor_tableview_popup.rml"), c.attacks == 0);
        Popup::CloseAll();
        // The first round leaves a popup open. If it stayed, the second round would find it and
        // fail although its attack went out.
        closeAllNavDocuments();
        client.frames(2);
    }
}

TEST_F(CreaturePopups, TheScoutConfirmationShowsWhereAndTheLoyaltyAndSendsOnConfirm) {
    syncRecord("empire", "1", {{"loyalty", 2500000}});
    WorldPopupCommands::onClickedScout(*tile(49));
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("scout_confirm_popup.rml"));
    EXPECT_FALSE(screen.text("coordinates_value").empty());
    EXPECT_EQ(screen.text("loyalty_total"), "Loyalty: 2.5M");
    // Opening the confirmation sends nothing yet; the one request follows the tap on the button.
    EXPECT_EQ(client.server().count("march/scout"), 0);
    shoot("scout_confirm_popup");
    screen.tap("btn_scout");
    client.frames(2);
    EXPECT_EQ(client.server().count("march/scout"), 1);
    EXPECT_FALSE(screen.isOpen("scout_confirm_popup.rml"));
}

/// The confirmation says what the scouts go to, as the map names it, above the province and the place.
TEST_F(CreaturePopups, TheScoutConfirmationNamesTheCityOrWhatStandsThere) {
    // A deep copy, because the edits below would otherwise change the loaded tile, whose unchanged
    // record is one of the cases.
    Value city = deepCopy(tile(49)->data.values());
    city.set("overlay", kObjectCity);
    city.set("object_id", 0);
    city.set("empire_name", "Fenmond");
    Value bare = deepCopy(city);
    // A city without a name is the third case. Its text ends after "to", with no blank left
    // behind.
    bare.set("empire_name", Value());
    struct Case {
        Value tile;
        std::string description;
    };
    for (const Case& c : {Case{city, "Send scouts to Fenmond"},
                          Case{tile(49)->data.values(), "Send scouts to " + localize("creature_wolf_name")},
                          Case{bare, "Send scouts to"}}) {
        SCOPED_TRACE(c.description);
        // The popup is given a record and not a tile, which lets the test pass records that no
        // tile on the map has.
        ScoutConfirmPopup::Open(c.tile);
        client.frames(2);
        ASSERT_TRUE(screen.isOpen("scout_confirm_popup.rml"));
        EXPECT_EQ(screen.text("description"), c.description);
        EXPECT_EQ(screen.text("coordinates_name"), Province::getProvinceName(kProvince).value_or(""));
        if (c.tile == city)
            shoot("scout_confirm_city");
        // Each round has to close its popup, or the next would read the text of the one before.
        screen.tap("btn_cancel");
        client.frames(2);
        EXPECT_FALSE(screen.isOpen("scout_confirm_popup.rml"));
    }
}

/// A tile's popup that the player closes is freed as it closes, not held by the map until another tile's popup opens.
TEST_F(CreaturePopups, APopupClosedByThePlayerIsFreedAtOnce) {
    // The probe lists documents that were unloaded but are still held somewhere. Matching on the
    // end of the name leaves out whatever path stands before it.
    const auto held = [](std::string_view name) {
        const std::vector<std::string> unloaded = platform::HeapProbe::GetInstance().getUnloadedDocuments();
        return std::ranges::count_if(unloaded, [name](const std::string& each) { return each.ends_with(name); });
    };
    struct Case {
        std::string document;
        std::function<void()> open;
        std::string closer;
    };
    // The scout popup appears twice because it can be closed by two buttons, and each has to let
    // go of the document.
    for (const Case& c :
         {Case{"hero_pve_popup.rml", [this] { openAttack(49); }, "close_btn"},
          Case{"scout_confirm_popup.rml", [this] { ScoutConfirmPopup::Open(tile(49)->data.values()); }, "btn_cancel"},
          Case{"scout_confirm_popup.rml", [this] { ScoutConfirmPopup::Open(tile(49)->data.values()); }, "close_btn"}}) {
        SCOPED_TRACE(c.document + " " + c.closer);
        c.open();
        client.frames(2);
        ASSERT_TRUE(screen.isOpen(c.document));
        screen.tap(c.closer);
        // Freeing follows the close by some frames, so the probe is asked only after them.
        client.frames(3);
        ASSERT_FALSE(screen.isOpen(c.document));
        EXPECT_EQ(held(c.document), 0) << "the closed popup is still held";
    }
}

} // namespace
} // namespace veldrane
