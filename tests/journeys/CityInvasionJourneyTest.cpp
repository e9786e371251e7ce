#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/events/GameEventsIconUtil.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// The plots that invaders hold, as the sandbox keeps them.
std::vector<int> campsIn(const Journey& journey) {
    std::vector<int> slots;
    const Building* camp = Building::GetByUID("building_u_invader_camp");
    for (const auto& [key, building] :
         journey.sandbox.savedPlayer(User::current()->id())["records"]["building"].fields()) {
        if (camp && building["building_id"] == camp->id()) {
            const std::string name(Value(key).view());
            slots.push_back(std::stoi(name.substr(name.find('.') + 1)));
        }
    }
    return slots;
}

void setInvasionTime(Journey& journey, double time) {
    journey.sandbox.setRecords(User::current()->id(), {{"city", {{"1", {{"next_invasion_ts", time}}}}}});
}

/// The wall's page, and on it the popup of its defence.
void openWallDefence(Journey& journey) {
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("wall_defense_btn"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("wall_defense_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_wall_defense_popup.rml"); }, kPatience));
    journey.client.frames(2);
}

void leaveWallDefence(Journey& journey) {
    ASSERT_TRUE(journey.client.settle());
    journey.screen.tap("dismiss");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_wall_defense_popup.rml"); }, kPatience));
    ASSERT_TRUE(journey.client.settle());
    // The page's own back button: the Back key is taken by the invasion pointers while they show.
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("build_wall_upgrade.rml"); }, kPatience))
        << testing::PrintToString(journey.screen.documents());
}

/// Invaders besiege the city, and the player breaks the siege from the wall's defence. When they come again and break
/// in, the player is told, sees pointers at their camps, and drives them out from the wall's defence, after which the
/// city is told that it is free again.
TEST(CityInvasionJourney, ThePlayerBreaksASiegeAndDrivesOutTheInvadersWhoBrokeIn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    setInvasionTime(journey, serverTime() + 3600);
    ASSERT_TRUE(client.runUntil([] { return City::current()->isBesieged(); }, kPatience));
    openWallDefence(journey);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("break_free"); }, kPatience));
    EXPECT_TRUE(screen.isVisible("siege"));
    client.frames(3);
    screen.shoot("invasion_besieged");
    screen.tap("break_free");
    ASSERT_TRUE(client.runUntil([] { return !City::current()->isBesieged(); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("break_free"); }, kPatience));
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["records"]["city"]["1"]["next_invasion_ts"], 0);
    leaveWallDefence(journey);

    // The next time they are not stopped: they camp on open plots and the player hears of it once the city is free of
    // other screens.
    setInvasionTime(journey, serverTime() - 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_invasion_alert.rml"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"), "Invaders have broken in and hold some of your buildings.");
    const std::vector<int> camps = campsIn(journey);
    ASSERT_EQ(camps.size(), 2u);
    EXPECT_TRUE(City::current()->isInvaded());
    client.frames(3);
    screen.shoot("invasion_alert");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_invasion_alert.rml"); }, kPatience));
    EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("v_city_invasion_indicator.rml"); }, kPatience))
        << "a pointer marks each camp";
    // Looking away from the camps, the player follows a pointer: the city glides to its camp and the pointer goes.
    const auto pointers = [&] {
        return std::ranges::count(screen.documents(), std::string("v_city_invasion_indicator.rml"));
    };
    ASSERT_TRUE(client.runUntil([&] { return pointers() == 2; }, kPatience));
    const auto onScreen = [&](int slot) {
        const Ref<RenderBuilding> building = CityScene::GetInstance()->getRenderSlotById(slot);
        const std::optional<PointF> at =
            building ? building->getScreenPosition(CityScene::GetInstance()->getCamera().get()) : std::nullopt;
        const SizeF frame = ZRGraphics::getDimensions();
        return at && at->x >= 0 && at->y >= 0 && at->x <= frame.w && at->y <= frame.h;
    };
    bool away = false;
    for (const int slot : {39, 1, 21, 29, 11}) {
        CityScene::GetInstance()->moveToTarget(slot, 0);
        client.advance(0.5);
        if (!onScreen(camps[0]) && !onScreen(camps[1]) && screen.isVisible("indicator")) {
            away = true;
            break;
        }
    }
    ASSERT_TRUE(away) << "no place in the city hides both camps";
    client.frames(3);
    screen.shoot("invasion_pointers");
    // The pointers keep clear of the display's pieces: the event's badge, the timers, the bars.
    const std::vector<RectF> covered = HudHooks::GetInstance().coveredAreas();
    ASSERT_TRUE(screen.isVisible("gameevent_hud_btn"));
    EXPECT_TRUE(std::ranges::any_of(covered, [&](const RectF& area) {
        return area.contains(screen.find("gameevent_hud_btn")->GetRenderedBounds().pos);
    })) << "the badge counts as covered";
    // So do the icons and keys that the features show in the display's corners: the chest, the daily streak, the
    // free spin and the event's icon, whichever event of the hour it shows.
    using namespace GameEventsIconUtil;
    int iconsSeen = 0;
    for (const std::string_view icon : {std::string_view("hotkey.rml"), std::string_view("login_streak_icon.rml"),
                                        std::string_view("v_cac_free_spin_gift.rml"), KvkEventIcon, CrystalFightIcon,
                                        KillEventIcon, RSWEventIcon, TKEventIcon}) {
        const Ref<UIDocument> document = screen.document(icon);
        if (!document || !document->IsShown())
            continue;
        ++iconsSeen;
        const RectF bounds = document->GetRenderedBounds();
        const PointF centre(bounds.left() + bounds.size.w / 2, bounds.top() + bounds.size.h / 2);
        EXPECT_TRUE(std::ranges::any_of(covered, [&](const RectF& area) { return area.contains(centre); }))
            << icon << " counts as covered";
    }
    EXPECT_GE(iconsSeen, 3) << testing::PrintToString(screen.documents());
    const std::vector<Ref<rml::Element>> shown = screen.visibleWithClass("invasion_pointer");
    EXPECT_EQ(shown.size(), 2u);
    for (const Ref<rml::Element>& pointer : shown) {
        const RectF at = pointer->GetRenderedBounds();
        for (const RectF& area : covered) {
            const bool apart = at.right() <= area.left() || area.right() <= at.left() || at.bottom() <= area.top() ||
                               area.bottom() <= at.top();
            EXPECT_TRUE(apart) << "a pointer at " << at.left() << "," << at.top() << " lies on the display at "
                               << area.left() << "," << area.top();
        }
    }
    screen.tap("indicator");
    EXPECT_TRUE(client.runUntil([&] { return pointers() == 1; }, kPatience)) << "the followed pointer goes";
    EXPECT_TRUE(client.advanceUntil([&] { return onScreen(camps[0]) || onScreen(camps[1]); }, 10))
        << "the city shows the camp";

    // The wall's defence counts the camps, and the guard drives the invaders from all of them; the last one gone
    // frees the city.
    ASSERT_TRUE(client.settle());
    openWallDefence(journey);
    EXPECT_EQ(screen.text("invaders"), "Invaders camp on 2 of your plots.");
    EXPECT_FALSE(screen.isVisible("break_free")) << "they are inside";
    client.frames(3);
    screen.shoot("invasion_camps");
    screen.tap("drive_out");
    ASSERT_TRUE(client.runUntil(
        [&] {
            for (const int slot : camps) {
                const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slot);
                if (building && building->isValid())
                    return false;
            }
            return true;
        },
        kPatience));
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("drive_out"); }, kPatience));
    leaveWallDefence(journey);
    EXPECT_TRUE(campsIn(journey).empty());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_invasion_alert.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), "The invaders are gone. The city is yours again.");
    EXPECT_FALSE(screen.isOpen("v_city_invasion_indicator.rml"));
    screen.tap("ok");
}

} // namespace
} // namespace veldrane
