#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/loading/LoadingScreen.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// Whether an open radial menu of the map shows a button that reads so; its prefab loads a while after the tap.
bool radialShows(const scenegraph::Node& node, const std::string& caption) {
    if (const auto* text = dynamic_cast<const scenegraph::TextNode*>(&node);
        text && text->getName() == "button_info" && text->getText() == caption && text->isVisible())
        return true;
    return std::ranges::any_of(node.getChildren(),
                               [&](const Ref<scenegraph::Node>& child) { return radialShows(*child, caption); });
}

/// A player of one journey, with the taps that its steps share.
struct Player {
    TestClient& client;
    Screen& screen;

    void press(std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); }, kPatience)) << id << " never showed";
        screen.tap(id);
        client.advance(0.5);
    }

    /// From the city to the world map by the HUD's button; the loading screen of the way goes once the map shows.
    void enterWorld() {
        press("nav_scene");
        ASSERT_TRUE(client.runUntil(
            [] {
                return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                       !LoadingScreen::IsShowing();
            },
            kPatience))
            << "the loading screen closes on the map";
    }

    /// The player's own city on the map, brought into view and tapped where the map draws it.
    void tapOwnCity() {
        const TileLocation home = City::current()->map().value_or(TileLocation{});
        const Ref<WorldScene> world = WorldScene::GetInstance();
        world->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
        const auto ownCity = [&]() -> Ref<WorldMapTile> {
            for (const auto& [id, tile] : world->getWorldTiles())
                if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::City &&
                    tile->data.user_id() == User::current()->id())
                    return tile;
            return nullptr;
        };
        ASSERT_TRUE(client.runUntil([&] { return bool(ownCity()); }, kPatience)) << "the own city is drawn";
        client.advance(0.5);
        tapTile(client, *ownCity());
        client.advance(1);
    }

    /// The row of the boosts page that names that boost.
    Ref<rml::Element> boostRow(const std::string& name) const {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("boost_row"))
            if (const Ref<rml::Element> label = row->GetElementById("name"); label && label->GetInnerText() == name)
                return row;
        return nullptr;
    }
};

/// A boost that the player holds nothing for and that the store does not sell: its button on the boosts page says
/// that there is none to be had, and the page stays.
TEST(SecondReadingDJourney, ABoostThatNoItemOfThePlayersOrOfTheStoresGivesSaysThereIsNoneToBeHad) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Player player{journey.client, journey.screen};
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    ASSERT_NO_FATAL_FAILURE(player.enterWorld());
    // A tap that lands while the map still moves opens nothing; the player taps again.
    const auto boostsShown = [] { return radialShows(*WorldScene::GetInstance()->menuLayer(), "Boosts"); };
    for (int tap = 0; tap < 3 && !boostsShown(); ++tap) {
        ASSERT_NO_FATAL_FAILURE(player.tapOwnCity());
        (void)client.runUntil(boostsShown, kPatience / 3);
    }
    ASSERT_TRUE(boostsShown()) << "the own city's menu offers its boosts";
    tapRadialButton(client, "Boosts");
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_buff_main.rml"); }, kPatience));

    const FavorItem& preview = *FavorItem::getItem("SetBonusPreview");
    ASSERT_EQ(preview.getCount(), 0) << "the player holds no preview";
    const std::string name = localize("buff_setbonus_name");
    // The list makes rows only for those in view: the player scrolls down to the boost.
    for (int drag = 0; drag < 10 && !player.boostRow(name); ++drag) {
        screen.drag("boosts", {0, -300.0f});
        client.advance(0.5);
    }
    ASSERT_TRUE(client.runUntil([&] { return bool(player.boostRow(name)); }, kPatience)) << screen.text("boosts");
    screen.tap(player.boostRow(name)->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("favoritem_no_items", {{"type", preview.localizedName()}}));
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml")) << "no list of nothing opens";
    EXPECT_FALSE(screen.isOpen("single_item_popup.rml"));
    screen.shoot("second_reading_d_no_preview_to_be_had");

    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_TRUE(screen.isOpen("v_buff_main.rml")) << "the boosts page stays";
}

} // namespace
} // namespace veldrane
