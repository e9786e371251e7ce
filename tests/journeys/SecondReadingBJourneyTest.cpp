#include "framework/data/User.h"
#include "framework/data/Watcher.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/City.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/icons/MapIconModels.h"
#include "game/world/icons/MapIconObject.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "game/world/tiles/overlays/CompanionObject.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/Layer.h"
#include "support/Journey.h"
#include "support/LessonWorld.h"
#include "support/Records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr std::string_view kCombatTimer = "combat.timer";
constexpr std::string_view kCompanion = "combat.def_companion_obj";

bool opened(Journey& journey, std::string_view document) {
    return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
}

/// The city that the lesson's attack is bound for, as the map draws it.
Ref<WorldMapTile> enemyCityShown() {
    const auto lesson = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    return scene ? scene->getWorldTile(lesson->getOneEnemyLocationId()) : nullptr;
}

/// When the lesson's attack reaches the enemy's city, the map plays the battle there: the city defends itself, facing
/// the player's city, for the lesson realm's two seconds of combat, and then stands as before until it burns.
TEST(SecondReadingBJourney, TheLessonsAttackMakesTheEnemyCityDefendItselfForTheLengthOfTheBattle) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }

    bool defended = false;
    bool calmAgain = false;
    bool facedTheAttacker = false;
    bool companionShown = false;
    bool companionGone = false;
    const auto atBeat = [&](const std::string& beat) {
        if (beat == "lesson_enemy") {
            const Ref<WorldMapTile> city = enemyCityShown();
            ASSERT_TRUE(city) << "the enemy's city is on the map";
            EXPECT_FALSE(city->timers.contains(kCombatTimer)) << "no battle before the attack";
        }
        if (beat != "lesson_attack_marching")
            return;
        // The march arrives a second later; the city is drawn again defending, and the battle's timer runs.
        defended = journey.client.runUntil([] {
            const Ref<WorldMapTile> city = enemyCityShown();
            return city && city->timers.contains(kCombatTimer);
        });
        if (!defended)
            return;
        const Ref<WorldMapTile> city = enemyCityShown();
        EXPECT_FALSE(city->combat["mode"_k].truthy()) << "the defence is shown once, and its mode is spent";
        facedTheAttacker = city->combat["rot"_k].isNumber();
        // The kingdom shows the beasts that stand with a defence; the lesson's city has none, so its defence stands
        // in the army layer with no figure in it.
        const auto companion = city->objects.find(kCompanion);
        companionShown = companion != city->objects.end();
        if (const Ref<CompanionObject> beasts = companionShown ? companion->second.as<CompanionObject>() : nullptr) {
            EXPECT_EQ(beasts->root_node()->getParent(), WorldTileDelegate::getArmyLayerNode(*city).get());
            EXPECT_TRUE(beasts->companion_objs().empty()) << "the lesson's city brings no beasts";
        }
        journey.screen.shoot("second_b_enemy_city_defends");
        // Two seconds on the lesson realm's clock end the battle on the tile.
        calmAgain = journey.client.runUntil([] {
            const Ref<WorldMapTile> shown = enemyCityShown();
            return shown && !shown->timers.contains(kCombatTimer);
        });
        companionGone = !enemyCityShown()->objects.contains(kCompanion);
    };
    ASSERT_TRUE(playLessonWorld(journey, atBeat));
    EXPECT_TRUE(defended) << "the attack's arrival played no battle on the enemy's city";
    EXPECT_TRUE(facedTheAttacker) << "the city did not turn towards the march";
    EXPECT_TRUE(calmAgain) << "the battle on the tile never ended";
    EXPECT_TRUE(companionShown) << "the defence's companions were not set up";
    EXPECT_TRUE(companionGone) << "the defence's companions stayed after the battle";
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }))
        << "the lesson's end ends the tutorial";
}

/// The wheel pulls the map out past the view of provinces' icons, to the realm's widest view: the icons of that view
/// are laid out from what the nearer one holds, the player's own city among them.
TEST(SecondReadingBJourney, TheMapPulledOutToItsWidestShowsTheRealmsFarIcons) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
               WorldScene::GetInstance()->iconLayerManager();
    }));
    journey.client.advance(1);
    const Ref<WorldScene> world = WorldScene::GetInstance();
    IconLayerManager& icons = *world->iconLayerManager();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    const PointF middle{frame.w / 2, frame.h / 2};
    const auto home = City::current()->map();
    ASSERT_TRUE(home);
    const std::string homeKey =
        std::to_string(WorldMapLocation::IdFromParts(home->province_id, home->chunk_id, home->tile_id));
    const auto midIcons = [&] {
        std::vector<Ref<MapIconObject>> shown;
        if (const Ref<Watcher>& mid = icons.shownIcons(IconLodLevel::MID))
            for (const auto& [key, object] : mid->fields())
                if (const Ref<MapIconObject> icon = object.as<MapIconObject>())
                    shown.push_back(icon);
        return shown;
    };
    // Out at the view of icons, the other cities show beside the player's own ...
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (icons.lod_level != IconLodLevel::MID)
            input::Input::GetInstance().scroll(ZRGraphics::windowToDevice(middle), {0, -1});
        return icons.lod_level == IconLodLevel::MID && midIcons().size() > 1 &&
               icons.shownIcons(IconLodLevel::MID)->get(Key(homeKey)).isPresent();
    })) << world->getZoomLevel();
    // ... and at that view's farthest stage only the player's own city keeps its icon.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (icons.zoom_stage_index > 2)
            input::Input::GetInstance().scroll(ZRGraphics::windowToDevice(middle), {0, -1});
        return icons.zoom_stage_index <= 2;
    })) << world->getZoomLevel();
    ASSERT_EQ(icons.zoom_stage_index, 2) << "the wheel passed the stage by: " << world->getZoomLevel();
    EXPECT_TRUE(journey.client.runUntil([&] {
        const std::vector<Ref<MapIconObject>> shown = midIcons();
        return !shown.empty() && std::ranges::all_of(shown, [](const Ref<MapIconObject>& icon) {
            return icon->data->get("always_visible").truthy();
        });
    })) << midIcons().size()
        << " icons stay";
    journey.screen.shoot("second_b_map_own_city_only");
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (icons.lod_level == IconLodLevel::HIGH)
            return true;
        input::Input::GetInstance().scroll(ZRGraphics::windowToDevice(middle), {0, -1});
        return false;
    })) << world->getZoomLevel();
    EXPECT_LE(world->getZoomLevel(), WorldSceneVariant::kCameraUltraZoomThreshold);
    // The player's own city is among them, wherever the server's answer for that view stands.
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<Watcher>& shown = icons.shownIcons(IconLodLevel::HIGH);
        return shown && shown->get(Key(homeKey)).isPresent();
    })) << "the player's city has no far icon; far icons shown: "
        << icons.shownIcons(IconLodLevel::HIGH)->count();
    journey.client.advance(1);
    journey.screen.shoot("second_b_map_widest");
}

/// An essence sale that the player holds takes three tenths off every level's essence when a legendary blade is
/// enchanted: the page asks for the sale's price, and the kingdom takes no more than that.
TEST(SecondReadingBJourney, AnEssenceSaleTakesItsShareOffTheEssenceThatEnchantingALegendaryPieceCosts) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto user = static_cast<std::int64_t>(User::current()->id());
    const auto give = [&](std::string_view classKey, const Value& records) {
        journey.sandbox.setRecords(user, {{classKey, records}});
    };
    const auto essence = [] { return FavorItem::GetByUID("pi_enchanters_essence")->getCount(); };
    const auto blade = [] { return EmpireCraftItem::Get("1"); };
    // An enchanters hall at its third level enchants three levels at once; the sale is the player's while it lasts.
    give("building", {{"1.12", Value{{"building_id", 18}, {"level", 3}, {"unlock_time", 0}}}});
    give("empirebonus", {{std::to_string(user), Value{{"enchant_essence_sale", 1}}}});
    give("craftitem", {{"1", craftedPiece(1, 4, 6)}});
    give("EmpireInventory", {{"3301", Value{{"item_count", 1000}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        return blade() && essence() == 1000 && City::current()->getCityBonus("vip_instant_fusion_level") == 3;
    }));

    pushDocument("enchant_gear.rml", {{"slot_id", 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("costs") == "Enchanters' essence420"; }))
        << journey.screen.text("costs") << ": 70 + 140 + 210, the three levels with three tenths off";
    journey.screen.shoot("second_b_enchant_sale");
    journey.screen.tap("enchant_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return blade()->getEnchantmentLevel() == 3; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return essence() == 580; })) << essence();
    popDocument();
}

} // namespace
} // namespace veldrane
