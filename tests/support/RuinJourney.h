#pragma once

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
#include <algorithm>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <optional>

namespace veldrane {

inline constexpr double kPatience = 60;
/// The store's purse of Crown Shards.
inline constexpr std::int64_t kShardPurse = 9060;

/// An element of the sale's own document in the store's list.
inline Ref<rml::Element> inSale(Journey& journey, std::int64_t fpId, std::string_view id) {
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
inline Ref<rml::Element> seekSale(Journey& journey, std::int64_t fpId, std::string_view id) {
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
inline constexpr int kChunks = 9;
inline constexpr int kTilesPerChunk = 256;

/// The ruins that the world map knows of in the city's province, by the tile's record.
inline std::vector<WorldMapTileData> ruinsAroundCity() {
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

inline std::optional<WorldMapTileData> ownRuin() {
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        if (ruin.user_id() == Empire::current()->user_id())
            return ruin;
    return std::nullopt;
}

/// A finger on the tile as the world map shows it.
inline void tapTile(const TileLocation& at) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Ref<WorldMapTile> tile = world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(tile);
    input::Cursor press;
    press.phase = input::CursorPhase::Up;
    press.changedLocation = ZRGraphics::windowToDevice(world->getCamera()->worldToScreen(tile->getWorldPosition()));
    world->onCursorPress(press);
}

inline std::optional<WorldMapTileData> ruinOfType(int type) {
    for (const WorldMapTileData& ruin : ruinsAroundCity())
        if (ruin.ruin_type() == type)
            return ruin;
    return std::nullopt;
}

inline Ref<Army> armyOfType(std::string_view type) {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == type)
            return army;
    return nullptr;
}

/// Opens the world map at the city and waits for the ruins around it.
inline bool enterWorld(Journey& journey) {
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
inline bool openRuinAt(Journey& journey, const TileLocation& at) {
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

inline bool openRuin(Journey& journey, int type) {
    const std::optional<WorldMapTileData> ruin = ruinOfType(type);
    return ruin && openRuinAt(journey, ruin->location());
}

inline bool offers(const Journey& journey, int action) {
    const std::string id = "ruin_btn_" + std::to_string(action);
    return journey.screen.isVisible(id) && !journey.screen.hasClass(id, "disabled_btn");
}

/// What the formation shows and what the sandbox was asked, for a send that did not go.
inline std::string formationState(const Journey& journey, const Ref<FormationDocument>& formation) {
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
inline Ref<FormationDocument> readyFormation(const Journey& journey) {
    const Ref<FormationScene> scene = SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    if (SceneManager::GetInstance().getActiveSceneName() != FormationScene::kName || !scene ||
        scene->getMarchMax().value_or(0) <= 0 || !journey.screen.find("slider_1"))
        return nullptr;
    return DocumentController::Of<FormationDocument>(journey.screen.document(FormationScene::kDocument));
}

/// Fills the formation with those troops of each unit and the monsters of those kinds, and sends them; the hero stays
/// at home. It waits for what each tap needs, and a send that the client or the sandbox refuses fails with what the
/// screen says.
inline bool sendFromFormation(Journey& journey, const std::vector<std::pair<int, double>>& troops,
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

inline double troopCount(const Ref<Army>& army) {
    double count = 0;
    for (const auto& [unit, troops] : army->field("troops"_k).fields())
        count += troops.number();
    return count;
}

/// Moves the sandbox's clock on to the end of the army's leg.
inline void reachEndOfLeg(Journey& journey, const Ref<Army>& army) {
    journey.sandbox.advanceClockPast(army->dest_time());
}

} // namespace veldrane
