/*
 * Fills the heads-up page over the world map with the player's coordinates and a list of their
 * marches. The scene's values go into the document as parameters when it is loaded and are read
 * back from there for the first display; after that a one-second timer asks the scene for the
 * marches again and rebuilds the list. Control also runs the other way: the home button moves the
 * map, and a tap on a march row stores its key in the scene's follow_army_key, which the scene's
 * followArmy reads. The handlers lock the scene each time they run and do nothing once it is gone.
 */
#include "game/world/scene/WorldSceneHud.h"

#include "framework/scene/SceneManager.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/bookmarks/Bookmark.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

// Rounds up, so a march with a fraction of a second left still shows 0:01, and negative times
// become 0:00. For example, 65.2 becomes 66 and prints as 1:06. Minutes are not carried into
// hours, so 3600 prints as 60:00.
std::string remaining(double seconds) {
    const int total = static_cast<int>(std::max(0.0, std::ceil(seconds)));
    return std::to_string(total / 60) + ":" + (total % 60 < 10 ? "0" : "") + std::to_string(total % 60);
}

/// The name of the place a march heads for, or that place's coordinates where it has none; on its way back, the place
/// it comes back from, since home is where every march returns.
std::string targetOf(const Fields& march, bool returning) {
    std::string place;
    if (const std::optional<std::string> name = march.nonEmptyText("dest_name"_k))
        place = *name;
    else
        place = WorldUtils::getCoordinateStringByTile(Fields(Value{{"province_id", march.field("dest_province_id"_k)},
                                                                   {"chunk_id", march.field("dest_chunk_id"_k)},
                                                                   {"tile_id", march.field("dest_tile_id"_k)}}));
    return returning ? localize("march_target_back_from", {{"place", place}}) : place;
}

/// The text key of what a march does once its leg on the map is over.
std::string_view stateOf(const Fields& march) {
    const std::string state = march.text("state"_k);
    if (state == Army::State::RETURNING)
        return "march_state_returning";
    if (state == Army::State::FORMING)
        return "march_state_forming";
    if (state == Army::State::BUSY) {
        const std::string type = march.text("type"_k);
        if (type == WorldMapArmyGlobals::type::GATHER)
            return "march_state_gathering";
        if (type == WorldMapArmyGlobals::type::ENCAMP)
            return "march_state_encamped";
    }
    // Also the answer for a busy march of another type, and for an advancing one whose time has
    // run out while its state has not changed yet.
    return "march_state_arrived";
}

} // namespace

Ref<WorldSceneHud> WorldSceneHud::Load(WorldScene& scene, const std::map<std::string, Value>& activeArmies,
                                       const TileLocation& playerCoords) {
    // The march keys stay the map's keys, so the same pairs can be rebuilt from the parameter
    // below.
    Value armies = Value::map();
    for (const auto& [key, march] : activeArmies)
        armies.set(key, march);
    const Ref<UIDocument> document = scene.loadDocument(kDocument, {{"active_armies", armies},
                                                                    {"player_coords_data",
                                                                     {{"province_id", playerCoords.province_id},
                                                                      {"chunk_id", playerCoords.chunk_id},
                                                                      {"tile_id", playerCoords.tile_id}}}});
    if (!document)
        return {};
    const Ref<WorldSceneHud> hud = DocumentController::Of<WorldSceneHud>(document);
    if (!hud)
        return {};
    hud->_scene = &scene;
    // The page opens on what the scene knew as it began: the player's marches and the player's own place.
    std::map<std::string, Value> shown;
    for (const auto& [key, march] : hud->param("active_armies"_k).fields())
        shown.emplace(key, march);
    hud->showMarches(shown);
    const Value coords = hud->param("player_coords_data"_k);
    // Without a positive province id there is no place to show, and the coordinate texts stay as
    // the document has them.
    if (coords["province_id"_k].integer() > 0)
        hud->updateComponents(
            {coords["province_id"_k].integer(), coords["chunk_id"_k].integer(), coords["tile_id"_k].integer()});
    return hud;
}

void WorldSceneHud::onLoad() {
    onClick("home_btn", [this] {
        if (const Ref<WorldScene> scene = _scene.lock())
            scene->moveMapToCity();
    });
    onClick("bookmarks_btn", [] { Bookmark::openBookmarkView(1); });
    onClick("realm_btn", [] { SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName()); });
    every(1.0, [this] { updateMarches(); });
}

void WorldSceneHud::updateComponents(const TileLocation& at) {
    // The province id is shown as it is, while the chunk and tile ids together give the x and y.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(at.chunk_id, at.tile_id);
    setText("coord_k", std::to_string(at.province_id));
    setText("coord_x", std::to_string(x));
    setText("coord_y", std::to_string(y));
}

void WorldSceneHud::updateMarches() {
    const Ref<WorldScene> scene = _scene.lock();
    const Ref<Empire> empire = Empire::current();
    // The list keeps its last rows here rather than being emptied.
    if (!scene || !empire)
        return;
    // The scene drops a march once its deadline passes, so its row disappears on the next tick.
    showMarches(scene->getArmiesFromUser(empire->user_id()));
}

void WorldSceneHud::showMarches(const std::map<std::string, Value>& marches) {
    if (isClosed())
        return;
    // Every call builds the rows anew, so the old ones must go first or each tick would add the
    // marches again. The map's key order keeps the rows in a steady order.
    removeChildren("march_list");
    setVisible("march_panel", !marches.empty());
    for (const auto& [key, march] : marches) {
        const Fields record(march);
        const bool returning = record.text("state"_k) == Army::State::RETURNING;
        const std::string kind = localize("march_type_" + record.text("type"_k));
        // A leg still under way counts down; a march past it (at work on its tile, or not yet told of its arrival)
        // says what it does there.
        const double left = record.number("dest_time"_k) - serverTime();
        // A busy march never counts down, even if its dest_time lies ahead. With dest_time 1000,
        // an advancing march at 940.5 has 59.5 left and shows 1:00; at 1000 nothing is left and
        // the state text takes over.
        const bool underWay = (returning || record.text("state"_k) == Army::State::ADVANCING ||
                               record.text("state"_k) == Army::State::FORMING) &&
                              left > 0;
        const std::string status = underWay ? remaining(left) : localize(std::string(stateOf(record)));
        const Subtree row =
            append("march_list", markup("<div class='march_row'><div class='march_kind'>{}</div>"
                                        "<div class='march_target'>{}</div><div class='march_time'>{}</div></div>",
                                        kind, targetOf(record, returning), status));
        // The key is copied because the handler outlives this loop.
        row.onClick({}, [this, key = key] {
            if (const Ref<WorldScene> world = _scene.lock())
                world->follow_army_key = key;
        });
    }
}

std::vector<RectF> WorldSceneHud::coveredAreas() const {
    // A closed page covers nothing, and its elements are not measured.
    return isClosed() ? std::vector<RectF>() : shownBounds({"coord_bar", "march_panel", "world_buttons"});
}

// Removes only the rows and leaves the panel's visibility alone; the next timer tick that finds a
// scene and an empire fills the list again.
void WorldSceneHud::unloadMarches() {
    if (!isClosed())
        removeChildren("march_list");
}

} // namespace veldrane
