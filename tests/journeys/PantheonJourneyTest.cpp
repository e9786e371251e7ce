/*
 * Plays one long journey with two clients in a shared sandbox: a defender and a raider call on
 * blessings at their pantheons, the raid is sent, and the devotion each side pays is checked. The
 * small helpers read the game's global state, which belongs to whichever client was activated
 * last, so a switch of side has to come before the reads and taps meant for it. Devotion is noted
 * on both sides before the march and compared with the balance after the battle. The sandbox clock
 * is held from the march until the troops are home, so that travel is skipped by exact amounts. A
 * rally formation on the same city closes the journey, checked but not sent.
 */
#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/pantheon/CityPantheonToggle.h"
#include "game/world/provinces/pantheon/PantheonPage.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
// The god ids below double as the numbers in the page's element names: id 3 is the row whose
// button is "toggle_3/button".
constexpr int kPantheonSlot = 40;
constexpr int kWarGod = 1;
constexpr int kHearthGoddess = 3;

// Gives the first army of the active client, or null when it has none. The null matters: the test
// waits for it to learn that the raid is home again.
Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

// Looks the blessing up by a key of city id and toggle id, so toggle 3 of city 7 would be "7.3". A
// blessing with no record yet counts as not called on.
bool called(int toggleId) {
    const Ref<CityPantheonToggle> record =
        CityPantheonToggle::Get(std::to_string(City::current()->id()) + "." + std::to_string(toggleId));
    return record && record->isActive();
}

// Reads the balance of the active client's current city, so the same call answers for the raider
// or the defender depending on who was activated last.
double devotion() {
    return City::current()->getResourceByUID("cur_pantheon");
}

/// The player taps the pantheon that every new city is given, and its page opens.
[[nodiscard]] bool openThePantheon(Journey& journey) {
    TestClient& client = journey.client;
    // Yields the building only once it stands at level 1 or more; an empty slot or a level of 0
    // gives null, which keeps the wait below going.
    const auto pantheon = [] {
        const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(kPantheonSlot);
        return building && building->getLevel() >= 1 ? building : nullptr;
    };
    // The scene is tested first, so the slot is not looked up until the city is showing. On a
    // timeout the comma expression records the failure and then returns false, which the caller's
    // ASSERT_TRUE turns into a stop.
    if (!client.runUntil([&] { return SceneManager::GetInstance().getActiveSceneName() == "City" && pantheon(); },
                         kPatience))
        return ADD_FAILURE() << "no pantheon", false;
    // The tap lands on the screen, so the building is brought into view and given half a second
    // before it is tapped.
    CityScene::GetInstance()->moveBuildingIntoScreen(*pantheon());
    client.advance(0.5);
    tapSlot(client, kPantheonSlot);
    return client.runUntil([&] { return journey.screen.isVisible("toggle_1/button"); }, kPatience);
}

/// Back, as the back button does it, until the pantheon's page has closed.
[[nodiscard]] bool leaveThePantheon(Journey& journey) {
    // Four presses at most, so a page that refuses to close ends in a failed wait rather than an
    // endless loop. The count allows for other documents lying over the page.
    for (int i = 0; i < 4 && journey.screen.isOpen(PantheonPage::kDocument); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    return journey.client.runUntil([&] { return !journey.screen.isOpen(PantheonPage::kDocument); }, kPatience);
}

/// Each side calls on a blessing at its pantheon: the defender the hearth goddess, the raider the war god. The raid
/// takes its tithe of a devotion a troop from the raider, and the defence its hundred from the defender.
TEST(PantheonJourney, BlessingsCalledOnAtThePantheonTakeTheirTitheInARaid) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    // Built on the first journey's sandbox, so both players share one kingdom and the raider can
    // find the defender's city.
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());

    // The defender's page: one blessing at a time at the first level, the storm god's only at the second.
    second.client.activate();
    // Taken while the defender is the active client; the raider later uses this place to find the
    // city on the map.
    const TileLocation secondCity = cityPlace();
    ASSERT_TRUE(openThePantheon(second)) << strings::join(second.screen.documents(), ", ");
    Screen& page = second.screen;
    EXPECT_EQ(page.text("top_title"), "Pantheon") << "the page's bar names it";
    EXPECT_EQ(page.text("level"), "Level 1");
    EXPECT_EQ(page.text("active_count"), "Blessings called on: 0 / 1");
    EXPECT_EQ(page.text("balance"), "Devotion: 5,000");
    EXPECT_EQ(page.text("toggle_1/name"), "Level 1 War god");
    EXPECT_EQ(page.text("toggle_1/combats"), "When attacking a city");
    EXPECT_EQ(page.text("god_favour"), "Favour of the gods: +5% Troop attack");
    EXPECT_EQ(page.text("toggle_1/benefits"), "+15% Troop attack") << "the war god's tenth, raised by the favour";
    EXPECT_EQ(page.text("toggle_1/cost"), "1 devotion per troop");
    EXPECT_EQ(page.text("toggle_1/button"), "Call on");
    EXPECT_EQ(page.text("toggle_2/name"), "Storm god");
    EXPECT_EQ(page.text("toggle_2/combats"), "When attacking a wonder (locked)");
    EXPECT_EQ(page.text("toggle_2/button"), "Raise the pantheon");
    EXPECT_TRUE(page.hasClass("toggle_2/button", PantheonUtils::kButtonStyleRequirementsUnmet));
    EXPECT_EQ(page.text("toggle_2/reason"), "The Storm god answers a Pantheon of level 2.") << "a grey button says why";
    EXPECT_FALSE(page.isVisible("toggle_1/reason"));
    EXPECT_EQ(page.text("toggle_3/cost"), "100 devotion per battle");
    page.tap("toggle_3/button");
    // The record and the page are waited for separately: the blessing may be active before the
    // button's text has changed to "Release".
    ASSERT_TRUE(second.client.runUntil([] { return called(kHearthGoddess); }, kPatience));
    ASSERT_TRUE(second.client.runUntil([&] { return page.text("toggle_3/button") == "Release"; }, kPatience));
    EXPECT_TRUE(page.hasClass("toggle_3/button", PantheonUtils::kButtonStyleCanDeactivate));
    EXPECT_EQ(page.text("active_count"), "Blessings called on: 1 / 1");
    // The pantheon holds no second one: the page says so and asks nothing of the kingdom.
    page.tap("toggle_1/button");
    ASSERT_TRUE(second.client.runUntil([&] { return page.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(page.text("description"), "Release another blessing first: the pantheon holds no more at once.");
    page.shoot("pantheon_full");
    page.pressBack();
    ASSERT_TRUE(second.client.runUntil([&] { return !page.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(called(kWarGod));
    page.shoot("pantheon_page");
    ASSERT_TRUE(leaveThePantheon(second));
    // The city draws its pantheon blessed while a blessing is called on.
    ASSERT_TRUE(second.client.runUntil(
        [] {
            const auto drawn = CityScene::GetInstance()->getRenderBuildingsByUID(PantheonToggle::kBuildingUid);
            if (drawn.empty())
                return false;
            const auto view = drawn.front()->getView().as<CompositeBuildingView>();
            return view && view->getComposite()->isStateOn("active");
        },
        kPatience));
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kPantheonSlot));
    second.client.advance(0.5);
    page.shoot("pantheon_blessed_in_the_city");
    // Noted after the blessing is called on, so the later comparison measures what the battle
    // alone takes.
    const double defenderDevotion = devotion();

    // The raider calls on the war god, and once more after releasing it.
    first.client.activate();
    ASSERT_TRUE(openThePantheon(first)) << strings::join(first.screen.documents(), ", ");
    first.screen.tap("toggle_1/button");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.text("toggle_1/button") == "Release"; }, kPatience));
    first.screen.tap("toggle_1/button");
    // Both the record and the label must have turned back before the next tap, because the same
    // button serves for calling on and releasing.
    ASSERT_TRUE(first.client.runUntil(
        [&] { return !called(kWarGod) && first.screen.text("toggle_1/button") == "Call on"; }, kPatience));
    first.screen.tap("toggle_1/button");
    ASSERT_TRUE(first.client.runUntil([] { return called(kWarGod); }, kPatience));
    ASSERT_TRUE(leaveThePantheon(first));
    const double raiderDevotion = devotion();

    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));
    setNewPlayerShield(first.sandbox, 2, false);
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    // The held clock's time is the base for the march: with sentAt at 1000 and an arrival at 1300,
    // the clock is moved by 301, one second past the landing.
    const double sentAt = first.sandbox.holdClock();
    // The raid is formed from the defender's city on the map; the formation names the blessing and its tithe.
    const Ref<WorldMapTile> target =
        WorldScene::GetInstance()->getWorldTileById(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    ASSERT_TRUE(target);
    tapTile(first.client, *target);
    first.client.advance(1);
    tapRadialButton(first.client, "Attack");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen(FormationScene::kDocument); }, kPatience));
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(first.screen.document(FormationScene::kDocument));
    ASSERT_TRUE(formation);
    formation->allocate(1, City::current()->countForUnit(1));
    // Read back from the formation, since the blessing's text and the tithe are both checked
    // against what it really holds.
    const double sent = formation->allocated(1);
    ASSERT_GT(sent, 0);
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isVisible("pantheon_blessings"); }, kPatience));
    EXPECT_EQ(first.screen.text("pantheon_blessings"), fmt::format("Blessings: War god ({} devotion)", sent));
    first.screen.shoot("pantheon_formation");
    first.screen.tap("send_btn");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("no_hero_warning_popup.rml"); }, kPatience));
    first.screen.tap("send_anyway_btn");
    ASSERT_TRUE(followsAMarch(first.client));
    const double landed = first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1);
    // An army on its way back shows that the battle is over, so the tithes can be looked for from
    // here on.
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, kPatience));
    setNewPlayerShield(first.sandbox, 2, true);
    // Waits because the new balance has to reach the client. A raider with 5,000 devotion who sent
    // 200 troops must come to exactly 4,800.
    EXPECT_TRUE(first.client.runUntil([&] { return devotion() == raiderDevotion - sent; }, kPatience))
        << "a devotion for each of the " << sent << " raiders: " << devotion();
    EXPECT_TRUE(called(kWarGod)) << "paid for, the blessing stays";
    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return devotion() == defenderDevotion - 100; }, kPatience))
        << "the hearth goddess's hundred for the defence: " << devotion();

    // Back to the raider before its army is read. The time left is now counted from the landing,
    // as the clock has moved on since the march was sent.
    first.client.activate();
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - landed) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }, kPatience));
    first.sandbox.holdClock(false);

    // With an alliance of its own the raider forms a rally on the same city from its menu: the rally's formation also
    // names the blessing and its tithe, a devotion for each troop of the rally.
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Temple Guard", "TMP"));
    closeAllNavDocuments();
    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));
    // The shield was put back after the raid, so it is lowered again, and the map must show that
    // before the city is tapped.
    setNewPlayerShield(first.sandbox, 2, false);
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    WorldScene::GetInstance()->moveMapToTile(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    first.client.advance(0.5);
    const Ref<WorldMapTile> rallied =
        WorldScene::GetInstance()->getWorldTileById(secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
    ASSERT_TRUE(rallied);
    tapTile(first.client, *rallied);
    first.client.advance(1);
    tapRadialButton(first.client, "Rally");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen(FormationScene::kDocument); }, kPatience));
    const Ref<FormationDocument> rally =
        DocumentController::Of<FormationDocument>(first.screen.document(FormationScene::kDocument));
    ASSERT_TRUE(rally);
    // Half the troops, rounded down to a whole number: 101 gives 50. A single troop would give 0,
    // which the next check rejects.
    const double rallying = std::floor(City::current()->countForUnit(1) / 2);
    ASSERT_GT(rallying, 0);
    rally->allocate(1, rallying);
    // Visibility and text are awaited together, so a line still showing an earlier count is given
    // time to catch up with the allocation.
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return first.screen.isVisible("pantheon_blessings") &&
                   first.screen.text("pantheon_blessings") == fmt::format("Blessings: War god ({} devotion)", rallying);
        },
        kPatience))
        << first.screen.text("pantheon_blessings");
    first.screen.shoot("pantheon_rally_formation");
    setNewPlayerShield(first.sandbox, 2, true);
}

} // namespace
} // namespace veldrane
