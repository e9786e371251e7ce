/*
 * Plays the tutorial's lessons on the world map from card to card, as a player would, and checks
 * the lesson's realm behind each card. Each step waits for a popup with a known header and text,
 * looks at the map, the camera or the marches, reports a named beat and taps the popup to go on. A
 * missing popup ends the play at once, since the later steps depend on it, while other mismatches
 * are recorded and the play continues. The final result therefore also asks GoogleTest whether
 * anything has failed. The hunts are shared between the lessons and work on the controller that
 * they are given.
 */
#include "support/LessonWorld.h"

#include "framework/core/format/TimeFormatter.h"
#include "framework/data/Fields.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/cityscene/CityState.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/tutorial/worlds/TileFinder_FTUETutorialWorldController.h"
#include "game/world/WorldScene.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace veldrane {
namespace {

// The cards checked here all come in this one document, so only the header and the text tell one
// step from another.
constexpr std::string_view kPopup = "v_tutorial_popup_top_left.rml";

/// Waits for the lesson's popup with that header and text, and tells of it.
bool reachPopup(Journey& journey, std::string_view header, std::string_view text) {
    // The header must match in full, but the text only has to begin as given, so "Victory!" is
    // enough for a longer message. The document is tested first, so the elements are read only
    // once it is open.
    const bool shown = journey.client.runUntil([&] {
        return journey.screen.isOpen(kPopup) && journey.screen.isVisible("popup") &&
               journey.screen.text("header") == header && journey.screen.text("info").starts_with(text);
    });
    // The message quotes the card that shows instead, which tells a lesson stuck on an earlier
    // step from one with no card at all.
    if (!shown)
        ADD_FAILURE() << "no lesson popup '" << header << "' saying '" << text << "'; shown: "
                      << (journey.screen.isOpen(kPopup)
                              ? journey.screen.text("header") + ": " + journey.screen.text("info")
                              : std::string("none"));
    return shown;
}

// Three things must hold together: the world scene exists, this very controller drives it, and it
// is the active scene. A scene that merely exists behind the city does not count.
bool lessonShown(const Ref<TutorialWorldController>& lesson) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    return world && world->controller.get() == lesson.get() &&
           SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName();
}

/// Whether the map goes with the lesson's newest march: it follows that march, which it draws.
bool followsTheLatestMarch(Journey& journey, const Ref<TutorialWorldController>& lesson) {
    // The newest key is read again on each try, so a march that sets out during the wait is picked
    // up. The key is tested before it is dereferenced, and the map must both follow the army and
    // have an object for it.
    return journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && lesson->last_army_key && world->follow_army_key == *lesson->last_army_key &&
               world->getWorldMapArmy(*lesson->last_army_key);
    });
}

/// The beast's menu sends the hero alone; the hero's popup then sends it.
bool huntWithTheHero(Journey& journey, const Ref<TutorialWorldController>& world, const char* where) {
    // The beast's radial menu must already be open, which is why the callers let half a second
    // pass after the popup's tap.
    tapRadialButton(journey.client, "Hero");
    if (!journey.client.runUntil([&] { return journey.screen.isVisible("btn_attack"); })) {
        ADD_FAILURE() << "no hero attack offered on " << where;
        return false;
    }
    journey.screen.tap("btn_attack");
    // Checked right after the tap, with no wait: the lesson must have recorded its march by then.
    // A mismatch fails the test but still returns true, and the callers' final check picks it up.
    EXPECT_TRUE(world->last_army_key && world->army_data[*world->last_army_key]["type"].text() == "hero_attack")
        << "the hero sets out";
    return true;
}

/// The beast's menu opens the march page on the lesson's realm, which offers the realm's own troops and times the
/// march by the realm's clock; the page sends them, and the map follows the army out.
bool huntWithAnArmy(Journey& journey, const Ref<TutorialWorldController>& world, const WorldMapTileData& beast) {
    tapRadialButton(journey.client, "Attack");
    // Declared outside the wait, because the allocation is read from it after the page has been
    // found.
    Ref<FormationDocument> formation;
    const bool shown = journey.client.runUntil([&] {
        // The scene, its document and both buttons must be ready. A button that something still
        // covers could not take the tap, so being uncovered is part of the condition.
        if (SceneManager::GetInstance().getActiveSceneName() != FormationScene::kName)
            return false;
        formation = DocumentController::Of<FormationDocument>(journey.screen.document(FormationScene::kDocument));
        return formation && journey.screen.isUncovered("max_btn") && journey.screen.isUncovered("send_btn");
    });
    if (!shown) {
        ADD_FAILURE() << "no march page for the lesson's beast over "
                      << ::testing::PrintToString(journey.screen.documents());
        return false;
    }
    // The realm's troops, not the city's: one kind, a hundred strong, whatever the city holds.
    const MarchableUnits offered = world->getUnitList(true);
    EXPECT_EQ(offered.tiered_units.size(), 1u) << "the lesson's realm offers one kind of troops";
    // The expectation above does not stop the function, and `front()` on an empty list would be
    // undefined.
    if (offered.tiered_units.empty())
        return false;
    const int unit = offered.tiered_units.front()["id"].integer();
    // The slider's id ends in the unit's number, so unit 7 would have "slider_7".
    EXPECT_TRUE(journey.screen.find("slider_" + std::to_string(unit))) << "the page lists the realm's troops";
    EXPECT_EQ(journey.screen.text("march_time"),
              TimeFormatter::FormatTimerShort(TutorialWorldController::MARCH_DURATION))
        << "the march takes the lesson's time";
    journey.screen.tap("max_btn");
    // Together the two limits want between 1 and 100 troops, so a page that filled the march from
    // the city's larger army would show here.
    EXPECT_GT(formation->allocated(unit), 0) << "the page took none of the realm's troops";
    EXPECT_LE(formation->allocated(unit), 100) << "the page took more than the realm has";
    // Kept from before the send, since only a change of key proves that this page sent a march.
    const std::optional<std::string> before = world->last_army_key;
    journey.screen.tap("send_btn");
    // The warning about a missing hero may or may not come, so it is answered inside the wait. The
    // wait ends once the page has closed and the world scene is active again.
    const bool sent = journey.client.runUntil([&] {
        if (journey.screen.isOpen("no_hero_warning_popup.rml") && journey.screen.isUncovered("send_anyway_btn"))
            journey.screen.tap("send_anyway_btn");
        return !journey.screen.isOpen(FormationScene::kDocument) &&
               SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName();
    });
    if (!sent) {
        ADD_FAILURE() << "the march page stayed over " << ::testing::PrintToString(journey.screen.documents());
        return false;
    }
    // Covers both a realm with no march at all and one whose newest march is still the earlier
    // one. After this check the key can be dereferenced below.
    if (!world->last_army_key || world->last_army_key == before) {
        ADD_FAILURE() << "the page sent no march in the lesson's realm";
        return false;
    }
    const Value march = world->army_data[*world->last_army_key];
    EXPECT_EQ(march["type"].text(), "attack") << "the army sets out to fight";
    EXPECT_EQ(march["dest_tile_id"].integer(), beast.location().tile_id) << "the army makes for the beast";
    // The difference between arrival and start is the whole travel time, and it must equal the
    // duration that the page displayed.
    EXPECT_EQ(march["dest_time"].number() - march["start_time"].number(), TutorialWorldController::MARCH_DURATION);
    EXPECT_TRUE(lessonShown(world)) << "the page went back to the lesson's realm";
    EXPECT_TRUE(followsTheLatestMarch(journey, world))
        << "the map follows the army; it follows '" << WorldScene::GetInstance()->follow_army_key << "' for '"
        << *world->last_army_key << "'";
    return true;
}

/// Whether the camera settles with that place in the middle of the window.
bool cameraComesTo(Journey& journey, WorldMapLocation::Id place) {
    // The middle of the place's rectangle must lie within an eighth of the window from the
    // window's middle, on both axes. In a window 800 wide that means between 350 and 450 when the
    // limit is 100 at most, taken strictly, so 300 to 500 exclusive.
    return journey.client.runUntil([&] {
        // The rectangle is optional, so a place that has none yet counts as not reached and the
        // wait goes on.
        const std::optional<RectF> onScreen = WorldScene::GetInstance()->getTarget2DRect(Value(place));
        const SizeF window = ZRGraphics::getDimensions();
        return onScreen && std::abs(onScreen->left() + onScreen->size.w / 2 - window.w / 2) < window.w / 8 &&
               std::abs(onScreen->top() + onScreen->size.h / 2 - window.h / 2) < window.h / 8;
    });
}

} // namespace

// Returns false at the first card that does not come or when a hunt cannot be carried out.
// Otherwise the result depends on whether the test has any failure by the end.
bool playLessonWorld(Journey& journey, const std::function<void(const std::string& beat)>& atBeat, Hunt hunt) {
    // Calling an empty `std::function` throws, so a caller that wants no beats can pass one
    // freely.
    const auto beat = [&](const std::string& name) {
        if (atBeat)
            atBeat(name);
    };
    const auto lesson = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    if (!reachPopup(journey, "The realm beyond your walls", "Before you ride out"))
        return false;
    EXPECT_TRUE(journey.client.runUntil([&] { return lessonShown(lesson); })) << "the lesson's realm is on the map";
    // Most beats come before the tap that dismisses the card, so the callback sees the card and
    // the map behind it together.
    beat("lesson_welcome");
    journey.screen.tap("popup");

    // The camera calls at each of the alliance's cities in turn (the kingdom hears of each call), and then the lesson
    // tells of them.
    if (!reachPopup(journey, "Your alliance", "These three cities fly your alliance's banner"))
        return false;
    // Waits for the player's own city to come back to the middle, so the beat below does not catch
    // the camera on its way.
    EXPECT_TRUE(cameraComesTo(journey, lesson->playerLocationId()))
        << "after the allied cities the camera did not come back to the player's own";
    beat("lesson_allies");
    journey.screen.tap("popup");

    if (!reachPopup(journey, "An ally in need", "Ser Aldric rides with your alliance"))
        return false;
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the ally's city is framed";
    beat("lesson_ally");
    journey.screen.tap("popup");
    // The lesson records the march during the tap itself, so its type is read with no wait in
    // between. The key is tested first, as no march may exist yet.
    EXPECT_TRUE(lesson->last_army_key && lesson->army_data[*lesson->last_army_key]["type"].text() == "reinforce")
        << "the tap sends the reinforcement";
    EXPECT_TRUE(followsTheLatestMarch(journey, lesson)) << "the map follows the reinforcement";
    // One more second lets the march get under way before the beat reports it.
    journey.client.advance(1);
    beat("lesson_reinforcement_marching");
    // The player looks in on the city while the troops are on their way; the lesson brings the realm back.
    journey.screen.tap("nav_scene");
    // The city has to be the active scene first. Otherwise the check further down, that the realm
    // is on the map again, would prove nothing.
    EXPECT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    if (!reachPopup(journey, "An ally in need", "Your troops stand with Ser Aldric"))
        return false;
    EXPECT_TRUE(lessonShown(lesson)) << "the lesson's realm is on the map again";
    beat("lesson_reinforced");
    journey.screen.tap("popup");

    if (!reachPopup(journey, "An enemy at the gates", "The Red Baron"))
        return false;
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the enemy's city is framed";
    beat("lesson_enemy");
    journey.screen.tap("popup");
    // The newest key now has to name the attack. Had the tap sent nothing, it would still name the
    // reinforcement and the type would differ.
    EXPECT_TRUE(lesson->last_army_key && lesson->army_data[*lesson->last_army_key]["type"].text() == "attack")
        << "the tap sends the attack";
    EXPECT_TRUE(followsTheLatestMarch(journey, lesson)) << "the map follows the attack";
    journey.client.advance(1);
    beat("lesson_attack_marching");

    if (!reachPopup(journey, "An enemy at the gates", "Victory!"))
        return false;
    // The fight takes its two seconds from the arrival, on the client's own timers, while the march's way back
    // follows the server's time, which the journey's sandbox may have moved on by then.
    EXPECT_TRUE(journey.client.runUntil([&] {
        // The tile is fetched anew on each try, so the wait sees the state change when the fight
        // ends.
        return lesson->getTileData(lesson->getOneEnemyLocationId()).integer("last_state"_k) == CityState::kRazedState;
    })) << "the enemy's city burns";
    beat("lesson_victory");
    journey.screen.tap("popup");

    // The next enemy city that still stands is framed: the lesson finds it among the realm's foes.
    if (!reachPopup(journey, "An enemy at the gates", "Not every lord falls in a day"))
        return false;
    // Index 1 is the second city in the lesson's list of enemies. `at` throws if the realm has
    // fewer than two, so a changed realm cannot pass unnoticed.
    const WorldMapLocation::Id rival = lesson->getAllEnemyTiles().at(1).locationId();
    // The city must not be razed, or the card would point at one that no longer stands.
    EXPECT_NE(lesson->getTileData(rival).integer("last_state"_k), CityState::kRazedState);
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the standing city is not framed";
    EXPECT_TRUE(cameraComesTo(journey, rival)) << "the camera did not come to the next enemy city that stands";
    beat("lesson_rival");
    journey.screen.tap("popup");

    if (!reachPopup(journey, "The realm beyond your walls", "Other lords march"))
        return false;
    EXPECT_GE(lesson->army_data.size(), 2u) << "the realm's own marches are under way";
    // A copy, because the map may turn to another march while the checks below still speak of this
    // one.
    const std::string followed = WorldScene::GetInstance()->follow_army_key;
    // The key must belong to a march of this realm, and that march must not be the player's, so an
    // earlier march of the player's that is still followed fails here.
    EXPECT_TRUE(lesson->army_data.contains(followed) &&
                !lesson->isOwnedByCurrentPlayer(Fields(lesson->army_data[followed])))
        << "the map goes with one of them";
    beat("lesson_marches");
    // The player reads slowly: meanwhile the realm goes on, and once a march has arrived, the next sets out.
    std::set<std::string> under_way;
    // Only the keys are kept: a march counts as new below when its key was not there at this
    // moment.
    for (const auto& [key, march] : lesson->army_data)
        under_way.insert(key);
    EXPECT_TRUE(journey.client.runUntil([&] {
        for (const auto& [key, march] : lesson->army_data) {
            const Fields record(march);
            // A new key is not enough. A march on its way back or one of the player's own does not
            // show that the realm sends out marches by itself.
            if (!under_way.contains(key) && record.text("state"_k) != Army::State::RETURNING &&
                !lesson->isOwnedByCurrentPlayer(record))
                return true;
        }
        return false;
    })) << "no new march set out in the realm after the first ones";
    // The wait above may run for a long time, and the card must stay until the player taps it.
    EXPECT_TRUE(journey.screen.isOpen(kPopup) && journey.screen.text("header") == "The realm beyond your walls")
        << "the card went while the player read it";
    journey.screen.tap("popup");

    // The creature's lesson, in a world of its own, where the player sends the hero as on the real map.
    const auto wild = TutorialWorldController::GetInstance<PVE_FTUETutorialWorldController>();
    if (!reachPopup(journey, "Beasts in the wild", "A beast prowls"))
        return false;
    // The creature's world has its own controller, so the same check now asks for that one and
    // fails if the first lesson's realm is still on the map.
    EXPECT_TRUE(journey.client.runUntil([&] { return lessonShown(wild); })) << "the creature's world is on the map";
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the beast is framed";
    beat("lesson_beast");
    journey.screen.tap("popup");
    // The tap on the card leads to the beast's menu, which needs a moment to open before the hunt
    // taps one of its buttons.
    journey.client.advance(0.5);
    beat("lesson_beast_attack");
    // The caller chooses the way to hunt. Both start from the beast's open menu and end with a
    // march in this world, so the same card must follow either.
    if (!(hunt == Hunt::Hero ? huntWithTheHero(journey, wild, "the lesson's beast")
                             : huntWithAnArmy(journey, wild, wild->getPveTileData())))
        return false;
    if (!reachPopup(journey, "Beasts in the wild", "The hunt is over"))
        return false;
    beat("lesson_beast_hunted");
    journey.screen.tap("popup");

    if (!reachPopup(journey, "Your realm", "This is the real map"))
        return false;
    // The world scene must be active with a controller that is neither of the two lessons', since
    // either one would mean that a lesson still holds the map.
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->controller.get() != lesson.get() && world->controller.get() != wild.get() &&
               SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName();
    })) << "the real map is shown";
    beat("lesson_real_map");
    journey.screen.tap("popup");
    // The expectations above do not stop the play, so this turns them into the result. It covers
    // the whole test so far, including failures from before this call.
    return !testing::Test::HasFailure();
}

// Follows the same pattern as the longer lesson, but the beast is hidden at first, and its tile is
// read before and after the finder has run.
bool playHuntingGrounds(Journey& journey, const std::function<void(const std::string& beat)>& atBeat) {
    const auto beat = [&](const std::string& name) {
        if (atBeat)
            atBeat(name);
    };
    const auto grounds = TutorialWorldController::GetInstance<TileFinder_FTUETutorialWorldController>();
    if (!reachPopup(journey, "Hunting grounds", "Beasts hide in the wilds"))
        return false;
    EXPECT_TRUE(journey.client.runUntil([&] { return lessonShown(grounds); })) << "the lesson's realm is on the map";
    // The tile must carry no object yet. Without this check a beast that showed from the start
    // would pass the check after the finder as well.
    EXPECT_EQ(grounds->getPveTileData().overlay(), WorldMapTileObject::kObjectNone)
        << "the beast shows before it is found";
    beat("finder_welcome");
    journey.screen.tap("popup");

    if (!reachPopup(journey, "Hunting grounds", "Found one!"))
        return false;
    // The same tile now has to carry the creature, which shows that the finder changed it.
    EXPECT_EQ(grounds->getPveTileData().overlay(), WorldMapTileObject::kObjectCreature) << "the finder found no beast";
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the beast is framed";
    beat("finder_found");
    journey.screen.tap("popup");
    journey.client.advance(0.5);
    // The hunt gets this lesson's controller, since the march is recorded in the realm where the
    // beast stands.
    if (!huntWithTheHero(journey, grounds, "the found beast"))
        return false;
    if (!reachPopup(journey, "Hunting grounds", "Your forces are home"))
        return false;
    beat("finder_done");
    journey.screen.tap("popup");
    // Only this lesson's controller is ruled out here, as no other lesson takes part in this play.
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->controller.get() != grounds.get() &&
               SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName();
    })) << "the real map is shown";
    return !testing::Test::HasFailure();
}

bool backToTheCity(Journey& journey) {
    // One condition serves both as the test before the tap and as the end of the wait.
    const auto inTheCity = [] { return SceneManager::GetInstance().getActiveSceneName() == "City"; };
    // With the city already on the screen there is no tap, and the wait below is met at once.
    if (!inTheCity())
        journey.screen.tap("nav_scene");
    return journey.client.runUntil(inTheCity);
}

} // namespace veldrane
