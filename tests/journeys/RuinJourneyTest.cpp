#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/lists/ListItem.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/CityMonsterToggleStream.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDeploy.h"
#include "game/military/troops/Unit.h"
#include "game/social/mail/MailData.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/provinces/ruins/RuinData.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
/// The store's purse of Crown Shards.
constexpr std::int64_t kShardPurse = 9060;

/// An element of the sale's own document in the store's list.
Ref<rml::Element> inSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    const Ref<rml::Element> cell = journey.screen.find("sale_" + std::to_string(fpId));
    if (!cell || !cell->IsElementReallyVisible())
        return nullptr;
    for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
        if (const Ref<rml::Document> document = frame->GetContentDocument())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
    return nullptr;
}

/// The same, scrolled to as a player would: each call that finds nothing moves the store's list a little further
/// down, and from its foot back to its head.
Ref<rml::Element> seekSale(Journey& journey, std::int64_t fpId, std::string_view id) {
    if (journey.screen.isVisible("sale_" + std::to_string(fpId)))
        if (Ref<rml::Element> found = inSale(journey, fpId, id))
            return found;
    if (const Ref<rml::Element> list = journey.screen.find("sales_table"); list && list->IsElementReallyVisible()) {
        const bool atFoot = list->GetScrollTop() + list->GetClientHeight() >= list->GetScrollHeight() - 1;
        journey.screen.drag("sales_table", {0, atFoot ? 3000.0f : -200.0f});
        journey.client.advance(0.3);
    }
    return nullptr;
}
constexpr int kChunks = 9;
constexpr int kTilesPerChunk = 256;

/// The ruins that the world map knows of in the city's province, by the tile's record.
std::vector<WorldMapTileData> ruinsAroundCity() {
    const TileLocation city = City::current()->map().value_or(TileLocation{});
    WorldController* world = WorldScene::GetInstance()->controller.get();
    std::vector<WorldMapTileData> ruins;
    for (int chunk = 1; chunk <= kChunks; ++chunk) {
        for (int tile = 1; tile <= kTilesPerChunk; ++tile) {
            const WorldMapTileData record =
                world->getTileData(WorldMapLocation::IdFromParts(city.province_id, chunk, tile));
            // An event's ruin stands by the market, not around the city.
            if (record.overlay() == WorldMapTileObject::kObjectRuinControlPoint && record.integer("event_id"_k) == 0)
                ruins.push_back(record);
        }
    }
    return ruins;
}

std::optional<WorldMapTileData> ownRuin() {
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        if (ruin.user_id() == Empire::current()->user_id())
            return ruin;
    return std::nullopt;
}

/// A finger on the tile as the world map shows it.
void tapTile(const TileLocation& at) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(tile);
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    press.changedLocation = ZRGraphics::windowToDevice(world->getCamera()->worldToScreen(tile->getWorldPosition()));
    world->onCursorPress(press);
}

std::optional<WorldMapTileData> ruinOfType(int type) {
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        if (ruin.ruin_type() == type)
            return ruin;
    return std::nullopt;
}

Ref<Army> armyOfType(std::string_view type) {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == type)
            return army;
    return nullptr;
}

/// Opens the world map at the city and waits for the ruins around it.
bool enterWorld(Journey& journey) {
    journey.screen.tap("nav_scene");
    const bool entered = journey.client.runUntil(
        [] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   ownRuin();
        },
        kPatience);
    if (!entered)
        ADD_FAILURE() << "The map did not open over " << ::testing::PrintToString(journey.screen.documents());
    return entered;
}

/// Taps the ruin at that place as the map shows it and waits for its popup, with its buttons as the server's counts
/// leave them.
bool openRuinAt(Journey& journey, const TileLocation& at) {
    WorldScene::GetInstance()->moveMapToTile(at);
    if (!journey.client.runUntil(
            [&] { return bool(WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id)); },
            kPatience))
        return false;
    journey.client.frames(5);
    tapTile(at);
    const bool open = journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience);
    if (!open)
        ADD_FAILURE() << "Over the ruin: " << ::testing::PrintToString(journey.screen.documents());
    journey.client.advance(1);
    return open;
}

bool openRuin(Journey& journey, int type) {
    const std::optional<WorldMapTileData> ruin = ruinOfType(type);
    return ruin && openRuinAt(journey, ruin->location());
}

bool offers(const Journey& journey, int action) {
    const std::string id = "ruin_btn_" + std::to_string(action);
    return journey.screen.isVisible(id) && !journey.screen.hasClass(id, "disabled_btn");
}

/// What the formation shows and what the sandbox was asked, for a send that did not go.
std::string formationState(const Journey& journey, const Ref<FormationDocument>& formation) {
    std::string state = ::testing::PrintToString(journey.screen.documents());
    if (formation)
        state += "; capacity " + journey.screen.text("capacity") + ", swordsmen " +
                 std::to_string(formation->allocated(1)) + (formation->isSending() ? ", sending" : "");
    for (const char* button : {"max_btn", "send_btn"}) {
        const Ref<rml::Element> element = journey.screen.find(button);
        if (!element || journey.screen.isUncovered(button))
            continue;
        const RectF bounds = element->GetRenderedBounds();
        const Ref<rml::Element> hit = journey.screen.context().GetElementAtPoint(
            {bounds.left() + bounds.size.w / 2, bounds.top() + bounds.size.h / 2});
        state += fmt::format("; {} lies under '{}' of {}", button, hit ? hit->GetId() : "",
                             hit && hit->GetOwnerDocument() ? hit->GetOwnerDocument()->GetSourceURL() : "nothing");
    }
    if (journey.screen.isOpen("error_popup.rml"))
        state += "; the error popup says \"" + journey.screen.document("error_popup.rml")->GetInnerText() + "\"";
    for (const std::string& request : journey.sandbox.requests())
        if (request.starts_with("march/"))
            state += "; asked " + request;
    return state;
}

/// The formation as it stands once its scene has begun: rows for the troops at home and the march's capacity.
Ref<FormationDocument> readyFormation(const Journey& journey) {
    const Ref<FormationScene> scene = SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    if (SceneManager::GetInstance().getActiveSceneName() != FormationScene::kName || !scene ||
        scene->getMarchMax().value_or(0) <= 0 || !journey.screen.find("slider_1"))
        return nullptr;
    return DocumentController::Of<FormationDocument>(journey.screen.document(FormationScene::kDocument));
}

/// Fills the formation with those troops of each unit and the monsters of those kinds, and sends them; the hero stays
/// at home. It waits for what each tap needs, and a send that the client or the sandbox refuses fails with what the
/// screen says.
bool sendFromFormation(Journey& journey, const std::vector<std::pair<int, double>>& troops,
                       const std::vector<int>& monsters = {}, std::vector<std::string>* freeListed = nullptr) {
    Ref<FormationDocument> formation;
    if (!journey.client.runUntil([&] { return bool(formation = readyFormation(journey)); }, kPatience)) {
        ADD_FAILURE() << "No formation to fill over " << formationState(journey, formation);
        return false;
    }
    if (!monsters.empty()) {
        // The player weighs taking the hero along, and leaves it at home: the strip shows it only while chosen.
        const auto heroInStrip = [] {
            return std::ranges::any_of(MarchDeploy::Cells(),
                                       [](const Value& cell) { return cell["template_id"] == Value("hero"); });
        };
        journey.screen.tap("hero_toggle");
        EXPECT_TRUE(journey.screen.hasClass("hero_toggle", "selected") && heroInStrip());
        journey.screen.tap("hero_toggle");
        EXPECT_FALSE(journey.screen.hasClass("hero_toggle", "selected") || heroInStrip());
        const std::vector<std::string> tabs = MarchDeploy::Tabs();
        const auto tab = std::ranges::find(tabs, std::string("march_monsters"));
        if (tab == tabs.end()) {
            ADD_FAILURE() << "No monsters' tab among " << ::testing::PrintToString(tabs);
            return false;
        }
        journey.screen.tap("tab_" + std::to_string(tab - tabs.begin() + 1));
        // The cells learn from the stream of free monsters which of them guard the city: none of these do.
        const Ref<CityMonsterToggleStream> free = formation->monsterStream();
        if (!free) {
            ADD_FAILURE() << "The monsters' tab has no stream of free monsters";
            return false;
        }
        if (freeListed)
            for (std::size_t index = 0; index < free->getOutput()->size(); ++index)
                freeListed->push_back(free->getOutput()->at(index)["_key"_k].text());
        for (const int kind : monsters) {
            const std::string key = fmt::format("{}.{}", City::current()->id(), kind);
            bool listed = false;
            for (std::size_t index = 0; index < free->getOutput()->size(); ++index)
                listed = listed || free->getOutput()->at(index)["_key"_k] == Value(key);
            EXPECT_TRUE(listed) << "monster " << key << " is not among the free ones";
            EXPECT_FALSE(free->getMonsterSlotMap()->get(Key(std::to_string(kind)))) << key << " stands guard";
            // The player takes the monster, thinks better of it and takes it again: the strip follows each tap.
            const auto inStrip = [&] {
                return std::ranges::any_of(MarchDeploy::Cells(), [&](const Value& cell) {
                    const Value data = ListItem::data(cell);
                    return data["type_key"_k] == Value("monster") && data["id"_k] == Value(key);
                });
            };
            for (const bool taken : {true, false, true}) {
                journey.screen.tap("monster_" + std::to_string(kind));
                EXPECT_EQ(inStrip(), taken) << key;
            }
        }
    }
    for (const auto& [unit, count] : troops)
        formation->allocate(unit, count);
    // A request's busy indicator lies over the screen for as long as the request takes, and swallows a tap.
    const auto uncovered = [&](const char* button) {
        return journey.client.runUntil([&] { return journey.screen.isUncovered(button); }, kPatience);
    };
    // No troops named: as many as the march takes.
    if (troops.empty() && uncovered("max_btn"))
        journey.screen.tap("max_btn");
    const bool filled =
        std::ranges::all_of(troops,
                            [&](const auto& troop) { return formation->allocated(troop.first) == troop.second; }) &&
        formation->allocated(1) > 0;
    if (!filled) {
        ADD_FAILURE() << "The formation took no troops over " << formationState(journey, formation);
        return false;
    }
    if (!uncovered("send_btn")) {
        ADD_FAILURE() << "The send button stayed covered over " << formationState(journey, formation);
        return false;
    }
    journey.screen.tap("send_btn");
    const bool sent = journey.client.runUntil(
        [&] {
            if (journey.screen.isOpen("no_hero_warning_popup.rml") && journey.screen.isUncovered("send_anyway_btn"))
                journey.screen.tap("send_anyway_btn");
            return !journey.screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
    if (!sent)
        ADD_FAILURE() << "The formation stayed over " << formationState(journey, formation);
    return sent;
}

double troopCount(const Ref<Army>& army) {
    double count = 0;
    for (const auto& [unit, troops] : army->field("troops"_k).fields())
        count += troops.number();
    return count;
}

/// Moves the sandbox's clock on to the end of the army's leg.
void reachEndOfLeg(Journey& journey, const Ref<Army>& army) {
    journey.sandbox.advanceClockPast(army->dest_time());
}

/// Ruins of every type stand around a new city, the nearest one its own. Tapping that one on the world map opens its
/// popup, and its upgrade goes to the server, which raises the ruin a level on the map.
TEST(RuinJourneyTest, ATapOnTheCitysRuinOpensItsPopupAndItsUpgradeRaisesItOnTheMap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   ownRuin();
        },
        kPatience));
    std::vector<int> types;
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        types.push_back(ruin.ruin_type());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));

    const WorldMapTileData ruin = *ownRuin();
    EXPECT_EQ(ruin.integer("ruin_level"_k), 1);
    const TileLocation at = ruin.location();
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return bool(WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id)); },
        kPatience));
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Old Mill");
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 1/3");
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_8")) << "the holder may upgrade it";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_1")) << "nor attack its own ruin";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_recall")) << "no march of the player's holds it";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_effects")) << "the first level lays nothing on its tile";
    // The holder sees what the next level brings and what it costs before the upgrade.
    ASSERT_TRUE(journey.screen.isVisible("ruin_upgrade"));
    const std::string table = journey.screen.text("ruin_upgrade_table");
    for (const std::string& part : {localize("ruin_table_owner_title"), std::string("Level 1"), std::string("Level 2"),
                                    localize("bonus_food_gen"), std::string("+5%"), std::string("+10%")})
        EXPECT_NE(table.find(part), std::string::npos) << part << " in " << table;
    EXPECT_EQ(journey.screen.text("ruin_upgrade_costs"),
              fmt::format("Ruin Mortar: 2 (you hold {})", FavorItem::GetByUID("pi_ruin_mortar")->getCount()));
    journey.screen.shoot("ruin_popup");

    // What the ruin is opens over its popup.
    journey.screen.tap("ruin_btn_about");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_tile_info_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.text("about_description").empty());
    EXPECT_EQ(journey.screen.text("about_description"), journey.screen.text("ruin_description"));
    journey.screen.tap("ok_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_tile_info_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml"));

    // Short of mortars, the upgrade says what is missing and leads to the store; the ruin stays as it is.
    const double mortars = FavorItem::GetByUID("pi_ruin_mortar")->getCount();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 1; }, kPatience));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Not enough Ruin Mortar");
    EXPECT_EQ(journey.screen.text("description"), "Get more Ruin Mortar in the store.");
    journey.screen.shoot("ruin_short_of_mortars");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k), 1);
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", mortars}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == mortars; },
                                        kPatience));
    if (!journey.screen.isOpen("ruin_popup.rml")) {
        journey.client.frames(5);
        tapTile(at);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    }

    journey.screen.tap("ruin_btn_8");
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k) == 2;
        },
        kPatience));

    // The raised ruin's next popup reads its new level.
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_level"), "Level 2/3");

    // The second level lays a buff on the ruin's tile, which its effects page tells.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_effects"));
    journey.screen.tap("ruin_btn_effects");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("tile_effects_popup.rml"); }, kPatience));
    const std::string effects = journey.screen.text("effects_list");
    EXPECT_NE(effects.find(localize("buff_ruin_stronghold_name")), std::string::npos) << effects;
    EXPECT_NE(effects.find(localize("bonus_troop_defense")), std::string::npos) << effects;
    EXPECT_NE(effects.find("+5%"), std::string::npos) << effects;
    EXPECT_FALSE(journey.screen.isVisible("effects_none"));
    journey.screen.shoot("tile_effects_popup");
    journey.screen.tap("ok_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("tile_effects_popup.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml"));

    // Its info tells, section by section, what each level gives, the level it stands at marked.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_6"));
    journey.screen.tap("ruin_btn_6");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup_info.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("info_title"), "Old Mill");
    EXPECT_FALSE(journey.screen.text("info_coordinates").empty());
    const std::string sections = journey.screen.text("info_sections");
    for (const std::string& part : {localize("ruin_table_owner_title"), std::string("Level 1"), std::string("Level 2"),
                                    std::string("Level 3"), localize("bonus_food_gen")})
        EXPECT_NE(sections.find(part), std::string::npos) << part << " in " << sections;
    journey.client.frames(3);
    journey.screen.shoot("ruin_info_popup");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup_info.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isOpen("ruin_popup.rml")) << "the info opens over the ruin's popup";

    // Its holder gives it a name of its own, which the map's tile and the next popup carry.
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_rename"));
    journey.screen.tap("ruin_btn_rename");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup_rename.rml"); }, kPatience));
    journey.screen.type("ruin_name", "Miller's <b>Rest</b>");
    journey.screen.shoot("ruin_rename");
    journey.screen.tap("save");
    const auto nameOnMap = [&] {
        return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).text("custom_name"_k);
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return nameOnMap() == "Miller's <b>Rest</b>"; }, kPatience));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup_rename.rml"); }, kPatience));
    journey.client.frames(5);
    tapTile(at);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Miller's <b>Rest</b>") << "the holder's name is shown as written";

    // A name past its length, or with a line break in it, is refused and the ruin keeps its name.
    for (const std::string& unfit : {std::string(21, 'a'), std::string("Mill\nRest")}) {
        std::optional<bool> refused;
        NetController::GetInstance().netRequest(
            {.controller = "ruin",
             .action = "rename",
             .params = {{"tile_key", fmt::format("{}.{}.{}", at.province_id, at.chunk_id, at.tile_id)},
                        {"name", unfit}},
             .callback = [&](const Value&) { refused = false; },
             ._onError = [&](const NetError&) { refused = true; },
             ._noqueue = true,
             ._silent = true});
        ASSERT_TRUE(journey.client.runUntil([&] { return refused.has_value(); }, kPatience));
        EXPECT_TRUE(*refused) << unfit;
    }
    EXPECT_EQ(nameOnMap(), "Miller's <b>Rest</b>");

    // The third level also asks for crown shards. With mortars enough but short of shards, the upgrade names the
    // currency and leads to the store, and the ruin stays at its level.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 5}}}}},
                                {"EmpireCurrency", {{"105", {{"balance", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 5 &&
                   EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 2;
        },
        kPatience));
    ASSERT_TRUE(journey.screen.isOpen("ruin_popup.rml"));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Not enough Crown Shards");
    EXPECT_EQ(journey.screen.text("description"), "Get more Crown Shards in the store.");
    journey.screen.shoot("ruin_short_of_shards");
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }, kPatience));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 1) << "only the first upgrade was asked";
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k), 2);

    // The store sells them: its purse of Crown Shards, bought through the test store, puts them on the empire's
    // balance, and the ruin's third level then goes through.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(seekSale(journey, kShardPurse, "buy_button")); }, kPatience))
        << "no purse of Crown Shards in the store";
    EXPECT_NE(
        inSale(journey, kShardPurse, "treasure_contents")->GetInnerRML().str().find(localize("cur_crown_shard_name")),
        std::string::npos)
        << "the purse does not say what it holds";
    journey.screen.find("sale_" + std::to_string(kShardPurse))->ScrollIntoView();
    journey.client.frames(5);
    journey.screen.shoot("store_crown_shards");
    inSale(journey, kShardPurse, "buy_button")->Click();
    ASSERT_TRUE(journey.client.runUntil([] { return bool(gfx::Alert::Top()); }, kPatience))
        << "the test store's question";
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(
        journey.client.runUntil([] { return EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 52; }, kPatience))
        << EmpireCurrency::GetBalanceByUid("cur_crown_shard");
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    if (!journey.screen.isOpen("ruin_popup.rml")) {
        journey.client.frames(5);
        tapTile(at);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_popup.rml"); }, kPatience));
    }
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(ruin.locationId()).integer("ruin_level"_k) == 3;
        },
        kPatience))
        << "the bought shards raised nothing";
    EXPECT_EQ(EmpireCurrency::GetBalanceByUid("cur_crown_shard"), 47) << "the third level takes 5 shards";
}

/// From the ruins' own popups a new player takes the empty shrine with an attack, sends troops to guard it, scouts the
/// vassal, and gives the shrine up again, which sends its holder and its guard home.
TEST(RuinJourneyTest, ThePlayerTakesGuardsAndGivesUpAShrineAndScoutsAVassal) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    const std::optional<WorldMapTileData> shrine = ruinOfType(1);
    ASSERT_TRUE(shrine);
    const WorldMapLocation::Id shrineId = shrine->locationId();
    // Swordsmen to spare: as many as a march takes go to the shrine, and a few more guard it after.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));

    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(offers(journey, 1)) << "an empty shrine may be attacked";
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_3")) << "a shrine takes no rally";
    journey.screen.shoot("ruin_shrine_popup");
    journey.screen.tap("ruin_btn_1");
    // The bestiary's wolf goes along, from the formation's monsters' tab; a bear, hatched earlier, stays at home. The
    // tab lists the free monsters in the order of their keys, the wolf's first.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(CityMonsterToggle::Get(City::current()->id(), 1)); }));
    const std::string wolfKey = fmt::format("{}.1", City::current()->id());
    const std::string bearKey = fmt::format("{}.2", City::current()->id());
    journey.sandbox.setRecords(
        me, {{"CityMonsterToggle",
              {{bearKey,
                {{"current_level", 1}, {"total_xp", 0}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return bool(CityMonsterToggle::Get(City::current()->id(), 2)); }, kPatience));
    std::vector<std::string> freeListed;
    ASSERT_TRUE(sendFromFormation(journey, {}, {1}, &freeListed));
    EXPECT_EQ(freeListed, (std::vector<std::string>{wolfKey, bearKey}));
    EXPECT_EQ(CityMonsterToggle::Get(City::current()->id(), 2)->army_id(), 0) << "the bear stays at home";
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return CityMonsterToggle::Get(City::current()->id(), 1)->army_id() == armyOfType("attack")->id(); },
        kPatience))
        << "the wolf marches with the attack";
    reachEndOfLeg(journey, armyOfType("attack"));
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == me; }, kPatience))
        << "the attack beats the sentries and holds the shrine";
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("attack")->isBusy(); }, kPatience));

    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(journey.client.runUntil([&] { return offers(journey, 4); }, kPatience)) << "its holder may guard it";
    EXPECT_TRUE(offers(journey, 9));
    // The shrine's new holder holds it contested, its popup counting down the contest.
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k),
              RuinControlPointState::CONTENTION);
    EXPECT_TRUE(journey.screen.isVisible("ruin_timer"));
    EXPECT_TRUE(journey.screen.text("ruin_timer").starts_with("Contested for ")) << journey.screen.text("ruin_timer");
    journey.screen.shoot("ruin_shrine_held");
    // The back key leaves the guard's formation for the map, and sends nobody.
    journey.screen.tap("ruin_btn_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(readyFormation(journey)); }, kPatience));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }, kPatience));
    EXPECT_FALSE(armyOfType("reinforce"));
    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(journey.client.runUntil([&] { return offers(journey, 4); }, kPatience));
    journey.screen.tap("ruin_btn_4");
    ASSERT_TRUE(sendFromFormation(journey, {{1, 5}}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("reinforce")); }, kPatience));
    reachEndOfLeg(journey, armyOfType("reinforce"));
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("reinforce")->isBusy(); }, kPatience))
        << "the guard stands at the shrine";

    // The shrine's troops page lists the holder's army and then its guard of five, by the holder's name.
    ASSERT_TRUE(openRuin(journey, 1));
    ASSERT_TRUE(offers(journey, 5));
    journey.screen.tap("ruin_btn_5");
    const auto listed = [&](const std::string& what) {
        return journey.screen.find("reinforcements") &&
               journey.screen.text("reinforcements").find(what) != std::string::npos;
    };
    const std::string guard = localize("ruin_reinforcements_troops", {{"count", "5"}});
    ASSERT_TRUE(journey.client.runUntil([&] { return listed(guard); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    const std::string troops = journey.screen.text("reinforcements");
    const std::size_t holder = troops.find(localize("ruin_reinforcements_holder"));
    ASSERT_NE(holder, std::string::npos) << troops;
    EXPECT_LT(holder, troops.find(localize("ruin_reinforcements_guard")))
        << "the holder's army comes first: " << troops;
    EXPECT_NE(troops.find(Empire::current()->getName()), std::string::npos) << troops;
    EXPECT_TRUE(journey.screen.isVisible("room"));
    EXPECT_FALSE(journey.screen.isVisible("none"));
    journey.screen.shoot("ruin_reinforcements");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return !journey.screen.isOpen("v_wonders_reinforcements.rml"); }, kPatience));

    ASSERT_TRUE(openRuin(journey, 3));
    ASSERT_TRUE(offers(journey, 2));
    journey.screen.tap("ruin_btn_2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("scout_confirm_popup.rml"); }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("btn_scout"); }, kPatience));
    journey.screen.tap("btn_scout");
    // Scouts are quick: over a few tiles they may be there and back before the map has drawn them.
    const auto scouted = [&] {
        const std::vector<std::string> asked = journey.sandbox.requests();
        return std::find(asked.begin(), asked.end(), "march/scout") != asked.end();
    };
    ASSERT_TRUE(journey.client.runUntil(scouted, kPatience));
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            if (const Ref<Army> scout = armyOfType("scout"))
                reachEndOfLeg(journey, scout);
            return !armyOfType("scout");
        },
        kPatience))
        << "the scouts go to the vassal and come home";

    // Once the contest has run its time, the shrine is protected, and its popup counts the protection down.
    const WorldMapTileData held = WorldScene::GetInstance()->controller->getTileData(shrineId);
    const RuinControlPointData* definition = RuinControlPointData::Get(held.integer("ruin_data_id"_k));
    ASSERT_TRUE(definition);
    const double contest = definition->level(std::max(1, held.integer("ruin_level"_k))).number("contested_duration"_k);
    ASSERT_GT(contest, 0);
    journey.sandbox.advanceClock(held.number("contest_start_time"_k) + contest - journey.sandbox.advanceClock(0) + 1);
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k) ==
                   RuinControlPointState::PROTECTION;
        },
        kPatience))
        << "the contest ends in protection";
    ASSERT_TRUE(openRuin(journey, 1));
    EXPECT_TRUE(journey.client.runUntil(
        [&] {
            return journey.screen.isVisible("ruin_timer") &&
                   journey.screen.text("ruin_timer").starts_with("Protected for ");
        },
        kPatience))
        << journey.screen.text("ruin_timer");
    journey.screen.shoot("ruin_shrine_protected");

    ASSERT_TRUE(offers(journey, 9));
    journey.screen.tap("ruin_btn_9");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == 0; }, kPatience));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return armyOfType("attack")->isReturning() && armyOfType("reinforce")->isReturning(); }, kPatience))
        << "the holder and its guard go home";

    // The scouts' report lies among the battles' reports, and its page tells what guards the vassal.
    ASSERT_TRUE(openInbox(journey.client));
    journey.screen.tap("reports");
    MailData& mail = MailData::GetInstance();
    const auto scoutRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : journey.screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(localize("scoutreport_subject", {{"coords", ""}})) != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() &&
                   scoutRow();
        },
        kPatience));
    journey.screen.tap(scoutRow());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("scout_report.rml"); }, kPatience))
        << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(0.5);
    EXPECT_EQ(journey.screen.text("target_name"), localize("ruin_vassal_name")) << "no player holds the vassal";
    EXPECT_NE(journey.screen.text("scout_troops"), "");
    EXPECT_NE(journey.screen.text("scout_troops"), localize("report_no_troops")) << "the vassal has its guards";
    journey.screen.shoot("ruin_scout_report");
    for (int i = 0; i < 4 && journey.screen.isOpen("scout_report.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    EXPECT_FALSE(journey.screen.isOpen("scout_report.rml"));
}

/// A shrine that one player has taken is shut to another player's marches while it is protected: the other's popup
/// counts the protection down with its attack and scout off. Once the protection has run, the shrine is contested
/// again, and the other's attack on it sets out.
TEST(RuinJourneyTest, AnotherPlayersProtectedShrineIsShutToMarchesUntilItIsContestedAgain) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    ASSERT_TRUE(enterWorld(first));
    const std::int64_t holder = Empire::current()->user_id();
    const std::optional<WorldMapTileData> shrine = ruinOfType(1);
    ASSERT_TRUE(shrine);
    const TileLocation at = shrine->location();
    const WorldMapLocation::Id shrineId = shrine->locationId();
    first.sandbox.setRecords(holder, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    ASSERT_TRUE(openRuinAt(first, at));
    ASSERT_TRUE(offers(first, 1));
    first.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(first, {}));
    ASSERT_TRUE(first.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    reachEndOfLeg(first, armyOfType("attack"));
    const auto state = [&] {
        return WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_control_point_state"_k);
    };
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder &&
                   state() == RuinControlPointState::CONTENTION;
        },
        kPatience))
        << "the first player takes the shrine, contested";
    const WorldMapTileData taken = WorldScene::GetInstance()->controller->getTileData(shrineId);
    const RuinControlPointData* definition = RuinControlPointData::Get(taken.integer("ruin_data_id"_k));
    ASSERT_TRUE(definition);
    const Fields level = definition->level(std::max(1, taken.integer("ruin_level"_k)));
    const double contest = level.number("contested_duration"_k);
    const double protection = level.number("protection_duration"_k);
    ASSERT_GT(contest, 0);
    ASSERT_GT(protection, 0);
    const double contestStart = taken.number("contest_start_time"_k);
    first.sandbox.advanceClock(contestStart + contest - first.sandbox.advanceClock(0) + 1);

    second.client.activate();
    const std::int64_t stranger = Empire::current()->user_id();
    const std::string strangerName = Empire::current()->text("name"_k);
    // Ballistas to spare, that outweigh the holder's swordsmen.
    second.sandbox.setRecords(
        stranger, {{"city_unit", {{"1.1", {{"unit_count", 300}}}, {"1.6", {{"unit_id", 6}, {"unit_count", 300}}}}}});
    ASSERT_TRUE(second.client.runUntil(
        [] { return City::current()->countForUnit(1) == 300 && City::current()->countForUnit(6) == 300; }, kPatience));
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(second.client.runUntil([&] { return state() == RuinControlPointState::PROTECTION; }, kPatience))
        << "the contest ends in protection";
    ASSERT_TRUE(openRuinAt(second, at));
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            return second.screen.isVisible("ruin_timer") &&
                   second.screen.text("ruin_timer").starts_with("Protected for ");
        },
        kPatience))
        << second.screen.text("ruin_timer");
    EXPECT_TRUE(second.screen.isVisible("ruin_btn_1"));
    EXPECT_FALSE(offers(second, 1)) << "no attack on a protected shrine";
    EXPECT_FALSE(offers(second, 2)) << "no scout of a protected shrine";
    second.screen.shoot("ruin_shrine_protected_from_another");
    second.screen.tap("close_btn");
    ASSERT_TRUE(second.client.runUntil([&] { return !second.screen.isOpen("ruin_popup.rml"); }, kPatience));

    // The protection runs out: the shrine is contested again, and open to the other player's attack.
    const double protectionStart =
        WorldScene::GetInstance()->controller->getTileData(shrineId).number("protection_start_time"_k);
    second.sandbox.advanceClock(protectionStart + protection - second.sandbox.advanceClock(0) + 1);
    ASSERT_TRUE(second.client.runUntil([&] { return state() == RuinControlPointState::CONTENTION; }, kPatience))
        << "the protection ends in a new contest";
    ASSERT_TRUE(openRuinAt(second, at));
    // The popup's own requests bring the client's clock up to the kingdom's, which has just moved on an hour.
    const double contestedAgain =
        WorldScene::GetInstance()->controller->getTileData(shrineId).number("contest_start_time"_k);
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            return serverTime() >= contestedAgain && second.screen.text("ruin_timer").starts_with("Contested for ") &&
                   offers(second, 1);
        },
        kPatience))
        << second.screen.text("ruin_timer");
    // Within the contest's own length: the popup counts it from when it began, refreshed once a second. The kingdom's
    // answers set the client's clock to theirs, back as well as on, so the popup is read in step with real time.
    const auto countsFromTheStart = [&] {
        const double left = contestedAgain + contest - serverTime();
        const std::string shown = second.screen.text("ruin_timer");
        return shown == "Contested for " + NumberFormatter::formatTimer(left) ||
               shown == "Contested for " + NumberFormatter::formatTimer(left + 1);
    };
    EXPECT_TRUE(second.client.runUntil(countsFromTheStart, kPatience))
        << second.screen.text("ruin_timer") << " with " << contestedAgain + contest - serverTime() << " s left";
    second.screen.shoot("ruin_shrine_contested_by_another");
    second.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(second, {{1, 10}, {6, 150}}));
    ASSERT_TRUE(second.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience))
        << "the attack on the contested shrine sets out";
    EXPECT_FALSE(second.screen.isOpen("error_popup.rml"));

    // The attack beats the holder's army, which goes home with what is left of it, and holds the shrine, contested
    // anew for its new holder.
    reachEndOfLeg(second, armyOfType("attack"));
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            const WorldMapTileData tile = WorldScene::GetInstance()->controller->getTileData(shrineId);
            return tile.user_id() == stranger && state() == RuinControlPointState::CONTENTION;
        },
        kPatience))
        << "the second player takes the shrine";
    ASSERT_TRUE(
        second.client.runUntil([] { return armyOfType("attack") && armyOfType("attack")->isBusy(); }, kPatience));
    first.client.activate();
    ASSERT_TRUE(
        first.client.runUntil([] { return !armyOfType("attack") || armyOfType("attack")->isReturning(); }, kPatience))
        << "the beaten holder's army leaves the shrine";

    // Each taking is reported: the new holder's report names the shrine and the troops that stay, and the holder
    // before hears who took it.
    const std::string shrineName = localize(level.text("display_name"_k));
    ASSERT_FALSE(shrineName.empty());
    ASSERT_TRUE(openReport(first.client, first.screen, localize("occupyreport_title_lost", {{"name", strangerName}}),
                           "occupy_report.rml"));
    EXPECT_EQ(first.screen.text("report_status"), localize("occupyreport_status_lost"));
    EXPECT_EQ(first.screen.text("target_name"), shrineName);
    EXPECT_EQ(first.screen.text("taken_by"), strangerName);
    EXPECT_FALSE(first.screen.isVisible("holding_block"));
    EXPECT_TRUE(first.screen.isVisible("target_goto"));
    first.client.frames(3);
    first.screen.shoot("ruin_lost_report");
    second.client.activate();
    ASSERT_TRUE(openReport(second.client, second.screen, localize("occupyreport_title_taken"), "occupy_report.rml"));
    EXPECT_EQ(second.screen.text("report_status"), localize("occupyreport_status_taken"));
    EXPECT_EQ(second.screen.text("target_name"), shrineName);
    EXPECT_EQ(second.screen.text("subject_label"),
              localize("occupyreport_subject_taken",
                       {{"coords", WorldUtils::getCoordinateString(at.province_id, at.chunk_id, at.tile_id)}}));
    EXPECT_NE(second.screen.text("holding_troops").find(localize(Unit::Get(6)->text("name"_k))), std::string::npos)
        << second.screen.text("holding_troops");
    EXPECT_FALSE(second.screen.isVisible("taken_by_block"));
    second.client.frames(3);
    second.screen.shoot("ruin_taken_report");
}

/// Another player's attack on the shrine, led by its hero, fails against the holder's army: the hero stays a captive
/// with that army at the shrine, and while it is held there the holder's upgrade of the shrine says so and asks
/// nothing.
TEST(RuinJourneyTest, AHeroBeatenAtAShrineIsHeldThereAndTheShrineIsNotRaisedMeanwhile) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    ASSERT_TRUE(enterWorld(first));
    const std::int64_t holder = Empire::current()->user_id();
    const std::optional<WorldMapTileData> shrine = ruinOfType(1);
    ASSERT_TRUE(shrine);
    const TileLocation at = shrine->location();
    const WorldMapLocation::Id shrineId = shrine->locationId();
    first.sandbox.setRecords(holder, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    ASSERT_TRUE(openRuinAt(first, at));
    ASSERT_TRUE(offers(first, 1));
    first.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(first, {}));
    ASSERT_TRUE(first.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    reachEndOfLeg(first, armyOfType("attack"));
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder &&
                   armyOfType("attack") && armyOfType("attack")->isBusy();
        },
        kPatience))
        << "the first player holds the shrine with its army";
    const int guard = armyOfType("attack")->id();
    const std::string holderName = Empire::current()->getName();

    // The second player's hero leads ten swordsmen against the three hundred that hold the shrine.
    second.client.activate();
    second.screen.tap("nav_scene");
    ASSERT_TRUE(second.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    WorldScene::GetInstance()->moveMapToTile(at);
    ASSERT_TRUE(second.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(shrineId).user_id() == holder; }, kPatience))
        << "the second player's map shows the shrine held";
    // The shrine's popup leads to its holder's profile.
    ASSERT_TRUE(openRuinAt(second, at));
    ASSERT_TRUE(offers(second, 7)) << "the holder's profile";
    EXPECT_FALSE(offers(second, 8)) << "nor may another player raise it";
    second.screen.tap("ruin_btn_7");
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isOpen("profile_public.rml"); }, kPatience));
    EXPECT_TRUE(second.client.runUntil([&] { return second.screen.text("player_name") == holderName; }, kPatience))
        << second.screen.text("player_name") << " for " << holderName;
    second.screen.shoot("ruin_holder_profile");
    for (int back = 0; back < 4 && second.screen.isOpen("profile_public.rml"); ++back) {
        second.screen.pressBack();
        second.client.advance(0.5);
    }
    ASSERT_FALSE(second.screen.isOpen("profile_public.rml"));
    ASSERT_TRUE(openRuinAt(second, at));
    ASSERT_TRUE(second.client.runUntil([&] { return offers(second, 1); }, kPatience)) << "the contested shrine";
    second.screen.tap("ruin_btn_1");
    Ref<FormationDocument> formation;
    ASSERT_TRUE(second.client.runUntil([&] { return bool(formation = readyFormation(second)); }, kPatience));
    second.screen.tap("hero_toggle");
    ASSERT_TRUE(second.screen.hasClass("hero_toggle", "selected")) << "the hero leads the attack";
    formation->allocate(1, 10);
    ASSERT_TRUE(second.client.runUntil([&] { return second.screen.isUncovered("send_btn"); }, kPatience));
    second.screen.tap("send_btn");
    // It takes none of its monsters along: the player is asked, and sends anyway.
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            if (second.screen.isOpen("no_hero_warning_popup.rml") && second.screen.isUncovered("send_anyway_btn"))
                second.screen.tap("send_anyway_btn");
            return armyOfType("attack") != nullptr;
        },
        kPatience))
        << formationState(second, formation);
    EXPECT_GT(armyOfType("attack")->integer("hero_id"_k), 0);
    reachEndOfLeg(second, armyOfType("attack"));

    // The holder's army beats it and keeps the hero.
    first.client.activate();
    const auto heldAtShrine = [] {
        const std::vector<Ref<CapturedHero>> held = CapturedHero::GetAll();
        return held.size() == 1 ? held.front() : Ref<CapturedHero>();
    };
    ASSERT_TRUE(first.client.runUntil([&] { return heldAtShrine() && heldAtShrine()->army_id() == guard; }, kPatience))
        << "the hero is a captive of the army at the shrine";
    EXPECT_NE(heldAtShrine()->owner_hero().user_id, holder) << "the other player's hero";
    EXPECT_TRUE(armyOfType("attack") && armyOfType("attack")->isBusy()) << "the holder's army still stands there";

    // While the hero is held there, the shrine's upgrade says so and the kingdom is not asked.
    const double mortars = FavorItem::GetByUID("pi_ruin_mortar")->getCount();
    ASSERT_GE(mortars, 2) << "mortars enough for the second level";
    ASSERT_TRUE(openRuinAt(first, at));
    ASSERT_TRUE(offers(first, 8));
    first.screen.tap("ruin_btn_8");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(first.screen.text("title"), "A hero is held here");
    EXPECT_EQ(first.screen.text("description"), "Free the captured hero before you upgrade the shrine.");
    first.screen.shoot("ruin_shrine_holds_a_hero");
    EXPECT_EQ(std::ranges::count(first.sandbox.requests(), "ruin/upgrade"), 0);
    EXPECT_EQ(WorldScene::GetInstance()->controller->getTileData(shrineId).integer("ruin_level"_k), 1);
}

/// A member of an alliance rallies on the capital from its popup, the only way to fight it, and takes it.
TEST(RuinJourneyTest, AnAllianceRalliesOnTheCapitalAndItsLeaderHoldsIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Old Keepers", "OKP"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    const WorldMapLocation::Id capital = ruinOfType(2)->locationId();
    // More swordsmen than a new city has, to outnumber the hundred that guard a capital of the second level.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));

    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_1")) << "a capital is fought by rallies only";
    ASSERT_TRUE(offers(journey, 3));
    journey.screen.shoot("ruin_capital_popup");
    journey.screen.tap("ruin_btn_3");
    ASSERT_TRUE(sendFromFormation(journey, {}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("war")); }, kPatience));
    const double rallied = troopCount(armyOfType("war"));

    // While it gathers, the leader may lead no second rally: once the alliance's wars name it, the capital's popup
    // still shows the rally button, but shut.
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            const std::string empire = Empire::current()->text("name"_k);
            const std::string city = City::current()->text("name"_k);
            return std::ranges::any_of(
                AllianceWarController::GetInstance().getAttackList(AllianceWar::kAllianceWarCategoryNormal),
                [&](const Ref<AllianceWar>& war) {
                    return war->attacker_empire() == empire && war->attacker_city() == city;
                });
        },
        kPatience))
        << "the alliance's wars do not name the player's rally";
    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_3"));
    EXPECT_TRUE(journey.screen.hasClass("ruin_btn_3", "disabled_btn")) << "a leader leads one rally at a time";
    journey.screen.shoot("ruin_capital_while_rallying");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("ruin_popup.rml"); }, kPatience));

    // The rally gathers, sets out and fights.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            // A forming rally has no leg of its own: its war's clock runs on.
            if (armyOfType("war"))
                journey.sandbox.advanceClock(30);
            return WorldScene::GetInstance()->controller->getTileData(capital).user_id() == me;
        },
        kPatience))
        << "the rally of " << rallied << " troops beats the capital's sentries";
    ASSERT_TRUE(
        journey.client.runUntil([] { return armyOfType("attack") && armyOfType("attack")->isBusy(); }, kPatience))
        << "the leader's march stays to hold it";

    // The leader keeps the capital as a bookmark from its popup, under the capital's name.
    ASSERT_TRUE(openRuin(journey, 2));
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_bookmark"));
    const std::string name = journey.screen.text("ruin_title");
    journey.screen.tap("ruin_btn_bookmark");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("world_bookmark_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    const Ref<rml::Element> field = journey.screen.find("bookmark_name");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->GetValue(), name);
    journey.screen.tap("save");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "bookmark/create_bookmark") == 1; }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("world_bookmark_popup.rml"); }, kPatience));

    // Its popup calls the holding march home, and the march turns back from the capital.
    ASSERT_TRUE(openRuin(journey, 2));
    ASSERT_TRUE(journey.screen.isVisible("ruin_btn_recall")) << "the holder's own march holds it";
    journey.screen.shoot("ruin_capital_held");
    journey.screen.tap("ruin_btn_recall");
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    ASSERT_TRUE(
        journey.client.runUntil([] { return !armyOfType("attack") || armyOfType("attack")->isReturning(); }, kPatience))
        << "the recall turns the march home";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "march/recall"), 1);
}

/// A holder in an alliance hands its ruin to a member whose city stands in the same province, chosen from the
/// alliance's members in the ruin's transfer popup; the member holds it from then on.
TEST(RuinJourneyTest, TheHolderGivesItsRuinToAnAllianceMember) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(enterWorld(journey));
    const WorldMapTileData ruin = *ownRuin();
    const TileLocation at = ruin.location();
    ASSERT_TRUE(openRuinAt(journey, at));
    ASSERT_TRUE(offers(journey, 10)) << "a holder in an alliance may give the ruin away";
    journey.screen.tap("ruin_btn_10");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ruin_transfer_popup.rml"); }, kPatience));
    EXPECT_FALSE(journey.screen.isOpen("ruin_popup.rml"));
    // The members as the alliance lists them, each with its button; the player is not among them.
    std::vector<std::int64_t> members;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            members.clear();
            const Ref<rml::Element> list = journey.screen.find("transfer_members");
            if (!list)
                return false;
            for (const Ref<rml::Element>& button : list->GetElementsByClassName("button"))
                if (button->GetId().starts_with("transfer_"))
                    members.push_back(std::stoll(button->GetId().substr(std::string("transfer_").size())));
            return !members.empty();
        },
        kPatience));
    EXPECT_EQ(std::ranges::count(members, Empire::current()->user_id()), 0);
    const auto provinceOf = [&](std::int64_t user) {
        return journey.sandbox.savedPlayer(user)["records"]["city"]["1"]["map"]["province_id"].integer();
    };
    const auto near =
        std::ranges::find_if(members, [&](std::int64_t user) { return provinceOf(user) == at.province_id; });
    ASSERT_NE(near, members.end()) << "a member in the ruin's province";
    journey.client.frames(3);
    journey.screen.shoot("ruin_transfer_popup");
    journey.screen.tap("transfer_" + std::to_string(*near));
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(id).user_id() == *near; }, kPatience))
        << "the member holds the ruin";
    EXPECT_FALSE(journey.screen.isOpen("ruin_transfer_popup.rml"));
    EXPECT_FALSE(ownRuin()) << "the player holds no ruin now";
    // The member's ruin offers the player no upgrade and no transfer.
    ASSERT_TRUE(openRuinAt(journey, at));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_8"));
    EXPECT_FALSE(journey.screen.isVisible("ruin_btn_10"));
}

/// The market's week brings an old mill beside the black market, bound to the market event: the map counts down to the
/// event's end above it. The player takes it, and its upgrade first warns that it leaves the map with the event, with
/// the time left; the upgrade goes on once the player agrees. When the event is over the ruin leaves the map and the
/// holder's troops come home.
TEST(RuinJourneyTest, TheMarketsMillBelongsToItsEventAndWarnsBeforeItIsRaised) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(enterWorld(journey));
    const std::int64_t me = Empire::current()->user_id();
    // Mortars and crown shards enough for the mill's upgrades.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}},
                                    {"EmpireInventory", {{"3901", {{"item_id", 3901}, {"item_count", 5}}}}},
                                    {"EmpireCurrency", {{"105", {{"balance", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            return City::current()->countForUnit(1) == 300 && FavorItem::GetByUID("pi_ruin_mortar")->getCount() == 5 &&
                   EmpireCurrency::GetBalanceByUid("cur_crown_shard") == 5;
        },
        kPatience));
    // The market stands a few tiles south of the wonder, in the middle of the province.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(City::current()->province_id(), 5, 233);
    std::optional<TileLocation> at;
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            for (const auto& [id, tile] : world->getWorldTiles())
                if (tile->data.overlay() == WorldMapTileObject::kObjectRuinControlPoint &&
                    tile->data.integer("event_id"_k) == 2)
                    at = tile->data.location();
            return at.has_value();
        },
        kPatience))
        << "the event's mill by the market";
    const auto countdown = [&] {
        const Ref<WorldMapTile> tile = world->getWorldTileById(at->province_id, at->chunk_id, at->tile_id);
        return tile ? WorldTileDelegate::findChild(*tile, "despawn_timer_text").as<scenegraph::TextNode>() : nullptr;
    };
    world->moveMapToTile(*at);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return countdown() && countdown()->getText().find(':') != std::string::npos; }, kPatience))
        << "the map counts down to the event's end over the ruin";
    journey.client.frames(3);
    journey.screen.shoot("ruin_event_countdown");

    ASSERT_TRUE(openRuinAt(journey, *at));
    EXPECT_EQ(journey.screen.text("ruin_title"), "Old Mill");
    ASSERT_TRUE(offers(journey, 1)) << "nobody holds it";
    journey.screen.tap("ruin_btn_1");
    ASSERT_TRUE(sendFromFormation(journey, {}));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("attack")); }, kPatience));
    reachEndOfLeg(journey, armyOfType("attack"));
    const WorldMapLocation::Id millId = WorldMapLocation::IdFromParts(at->province_id, at->chunk_id, at->tile_id);
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(millId).user_id() == me; }, kPatience))
        << "the attack takes the mill";
    ASSERT_TRUE(journey.client.runUntil([] { return armyOfType("attack")->isBusy(); }, kPatience));

    // Its upgrade warns first, with the time the event has left, and asks nothing of the kingdom until agreed to.
    ASSERT_TRUE(openRuinAt(journey, *at));
    ASSERT_TRUE(offers(journey, 8));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isOpen("ruin_despawn_confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 0);
    EXPECT_NE(journey.screen.text("despawn_time").find("The event ends in "), std::string::npos)
        << journey.screen.text("despawn_time");
    journey.client.frames(3);
    journey.screen.shoot("ruin_event_upgrade_warning");
    journey.screen.tap("confirm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return WorldScene::GetInstance()->controller->getTileData(millId).integer("ruin_level"_k) == 2; },
        kPatience))
        << "the upgrade goes on once agreed to";
    EXPECT_EQ(FavorItem::GetByUID("pi_ruin_mortar")->getCount(), 3);

    // A warning left open until the event is over says so, though the event's record moves on to its next run; the
    // mill then leaves the map, and its holder's troops turn home.
    ASSERT_TRUE(openRuinAt(journey, *at));
    ASSERT_TRUE(offers(journey, 8));
    journey.screen.tap("ruin_btn_8");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.screen.isOpen("ruin_despawn_confirm_popup.rml"); }, kPatience));
    const double ends = GameEvents::Get("2")->end_time();
    journey.sandbox.advanceClockPast(ends, 5);
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return journey.screen.isOpen("ok_popup.rml") &&
                   journey.screen.text("description") == "The event of this ruin has ended.";
        },
        kPatience))
        << journey.screen.text("despawn_time");
    EXPECT_FALSE(journey.screen.isOpen("ruin_despawn_confirm_popup.rml"));
    journey.screen.tap("ok");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "ruin/upgrade"), 1) << "nothing raised after the end";
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            const WorldMapTileData tile = WorldScene::GetInstance()->controller->getTileData(millId);
            const Ref<Army> holder = armyOfType("attack");
            return tile.user_id() != me && (!holder || !holder->isBusy());
        },
        kPatience))
        << "the ruin went with its event";
}

} // namespace
} // namespace veldrane
