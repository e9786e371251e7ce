/*
 * Offers test drivers a table of named functions that look into the running game or act on it, and
 * answer with text. Call finds the function by name and passes it a list of arguments; the
 * functions then read the tutorial, city, world map or visible documents, and some move a camera,
 * click an element or send a request. Many answer "nil" when what they ask about is absent, while
 * some use "true" and "false". The element searches at the end serve both these functions and
 * outside callers.
 */
#include "game/devtools/automation/TestDriver.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/items/EmpireInventory.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/worlds/TutorialWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/model/WorldMapLocation.h"
#include "platform/app/Application.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/net/ApiSession.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/storage/SecureStores.h"

#include <chrono>
#include <cstdio>
#include <fmt/core.h>
#include <functional>
#include <map>
#include <thread>

namespace veldrane::TestDriver {

namespace {

using Function = std::function<std::string(const Value& arguments)>;

constexpr std::string_view kAutomationIdAttribute = "aid";

std::string flag(bool value) {
    return value ? "true" : "false";
}

// A point travels as one text with six decimals: x 120 and y 45.5 give "120.000000x45.500000".
std::string position(PointF point) {
    return fmt::format("{:.6f}x{:.6f}", point.x, point.y);
}

std::vector<Ref<rml::Document>> visibleDocuments() {
    std::vector<Ref<rml::Document>> shown;
    for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments())
        if (document->IsVisible())
            shown.push_back(document);
    return shown;
}

Ref<rml::Element> findByAutomationId(const std::string& automationId) {
    // With the same automation id in several documents, the first visible document in the
    // context's order wins.
    for (const Ref<rml::Document>& document : visibleDocuments())
        if (Ref<rml::Element> found = findElementByAId(document, automationId))
            return found;
    return {};
}

PointF centreOf(rml::Element& element) {
    // Layout values are divided by the window's content scale: an element at left 100 with width
    // 50 and scale 2 has its centre at x = (100 + 25) / 2 = 62.5.
    const double scale = gfx::Window::GetInstance().getContentScale();
    return {(element.GetAbsoluteLeft() + element.GetClientWidth() / 2) / scale,
            (element.GetAbsoluteTop() + element.GetClientHeight() / 2) / scale};
}

/// Collects, depth first, each element that matches once; the search descends only into visible children.
void collect(const Ref<rml::Element>& parent, const std::function<bool(rml::Element&)>& matches,
             std::vector<Ref<rml::Element>>& found) {
    for (const Ref<rml::Element>& child : parent->Children()) {
        // Tested before the visibility check, so a hidden element can itself be found while
        // nothing below it is.
        if (matches(*child))
            found.push_back(child);
        if (child->IsVisible())
            collect(child, matches, found);
    }
}

std::vector<Ref<rml::Element>> collectAll(const Ref<rml::Element>& from,
                                          const std::function<bool(rml::Element&)>& matches) {
    std::vector<Ref<rml::Element>> found;
    // With a starting element only what lies below it is searched, not the element itself. Without
    // one, each visible document is a candidate along with its content.
    if (from) {
        collect(from, matches, found);
        return found;
    }
    for (const Ref<rml::Document>& document : visibleDocuments()) {
        if (matches(*document))
            found.push_back(document);
        collect(document, matches, found);
    }
    return found;
}

Ref<CityScene> cityScene() {
    return CityScene::GetInstance();
}

std::string moveToCellByID(int slot) {
    const Ref<CityScene> city = cityScene();
    if (!city)
        return "nil";
    // The warp comes before the position is computed, since worldToScreen depends on where the
    // camera stands. Camera and blinking change even when the slot turns out to have no building
    // and the answer is "nil".
    city->warpCameraToSlot(slot);
    city->startBlinkingOnTile(slot);
    const Ref<RenderBuilding> building = city->getRenderSlotById(slot);
    if (!building || !city->getCamera())
        return "nil";
    return position(city->getCamera()->worldToScreen(building->getPosition()));
}

std::string getElementCoordsForOnClick(const std::string& automationId) {
    const Ref<rml::Element> element = findByAutomationId(automationId);
    return element ? position(centreOf(*element)) : "nil";
}

std::string getTutorialElemToClickOn() {
    // The element the tutorial highlights comes first, then the focused city slot, then the
    // building in progress picked by its start time. The first source that exists decides: if its
    // lookup gives "nil", the next one is not tried.
    if (const Ref<rml::Element> watched = TutorialHighlighter::GetCurrentUIWatcherElement())
        return getElementCoordsForOnClick(watched->GetAttribute(kAutomationIdAttribute));
    if (const Ref<CityScene> city = cityScene(); city && city->focusSlot != MapScene::kNoFocus)
        return moveToCellByID(city->focusSlot);
    const Ref<City> city = City::current();
    if (!city)
        return "nil";
    const Ref<SyncedBuilding> latest = city->getBuildingInProgressBy(City::BuildingTime::Starts, false);
    if (!latest)
        return "nil";
    // The speed-up button's automation id joins city and slot: city 42 and slot 7 give
    // "42.7_speedup".
    return getElementCoordsForOnClick(fmt::format("{}.{}_speedup", city->id(), latest->slot()));
}

/// Every march of a lesson world takes the same time; there is none to tell while the map shows another world.
std::string lessonMarchTime() {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // The cast gives null for any other kind of controller, which is how a normal world is told
    // from a lesson.
    const auto* lesson = world ? dynamic_cast<const TutorialWorldController*>(world->getController().get()) : nullptr;
    return lesson ? fmt::format("{:.6f}", TutorialWorldController::MARCH_DURATION) : "nil";
}

std::string getCityBuildings() {
    std::string names;
    if (const Ref<CityScene> city = cityScene())
        for (const auto& [slot, building] : city->renderBuildings)
            if (building)
                names += building->getAssetName() + ",";
    return names;
}

std::string getCurrentCityLocation() {
    const Ref<City> city = City::current();
    if (!city)
        return "nil";
    // A city that has no place on the map yet reports the values of a default TileLocation, not
    // "nil".
    const TileLocation at = city->map().value_or(TileLocation());
    return json::encode(Value{{"province_id", std::to_string(at.province_id)},
                              {"chunk_id", std::to_string(at.chunk_id)},
                              {"tile_id", std::to_string(at.tile_id)},
                              {"name", city->name()}});
}

std::string goToWoldTile(const std::string& place) {
    std::string cleaned = place;
    // Quotes are removed first, because the text may arrive still quoted and a quote would spoil
    // the first and last number.
    std::erase(cleaned, '"');
    const std::vector<std::string> parts = strings::split(cleaned, ",");
    // The order is province, chunk, tile: "3,12,40" moves to tile 40 of chunk 12 in province 3. A
    // part that is left out counts as 0, so "3,12" means tile 0.
    const auto part = [&](std::size_t index) { return index < parts.size() ? Value(parts[index]).integer() : 0; };
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->moveMapToTile(part(0), part(1), part(2));
    // The answer is "true" even when there is no world map and nothing moved.
    return "true";
}

/// The shown tiles have no order of their own: they are taken in the order of their places.
void moveToNextToLastTile() {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return;
    std::vector<WorldMapLocation::Id> shown;
    for (const auto& [id, tile] : world->getWorldTiles())
        if (tile)
            shown.push_back(id);
    // With fewer than two tiles there is no next to last one, and the unsigned size minus 2 below
    // would wrap around.
    if (shown.size() < 2)
        return;
    stableSort(shown, std::less<>());
    // With three shown tiles this takes index 1, the middle one in sorted order.
    const LocationParts place = WorldMapLocation::PartsFromId(shown[shown.size() - 2]);
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
}

std::string getUserInfo() {
    // The inventory goes to standard output, one JSON object per item and line; the returned text
    // holds just the few account values below.
    for (const Ref<EmpireInventory>& item : EmpireInventory::GetAll())
        std::printf("%s\n", json::encode(item->values()).c_str());
    // Pushes the lines out of the buffer before the answer is returned, so a reader of the output
    // need not wait for later prints.
    std::fflush(stdout);
    const Ref<User> user = User::current();
    return json::encode(Value{{"favor", std::to_string(user ? user->favor() : 0)},
                              {"chips", "0"},
                              {"freeplay", "false"},
                              {"highroller", "false"}});
}

std::string getInnerRMLForElemtsWithTag(const std::string& tag) {
    std::string joined;
    for (const Ref<rml::Element>& element : findElemntsByTagName(tag)) {
        const std::string inner = element->GetInnerRML().str();
        log::debug("%s: %s", element->GetId(), inner);
        // The separator stands before each entry: contents a and b give "|a|b", and no match gives
        // an empty text.
        joined += "|" + inner;
    }
    return joined;
}

std::string setCityLevel(const Value& preset) {
    NetController::GetInstance().netRequest(
        {.controller = "preset", .action = "set_preset", .params = {{"preset_id", preset}}});
    // Says that the request was handed over; the server's reply is not looked at here.
    return "true";
}

std::map<std::string, Function, std::less<>> makeFunctions() {
    std::map<std::string, Function, std::less<>> functions;
    // The functions below capture this by copy, because the table outlives makeFunctions and a
    // reference would dangle.
    const auto text = [](const Value& arguments, std::size_t index = 0) { return arguments.at(index).text(); };
    functions["isTutorialActive"] = [](const Value&) { return flag(TutorialManager::GetInstance().isActive()); };
    functions["getTutorialSlicesAmountLeft"] = [](const Value&) {
        return std::to_string(TutorialManager::GetInstance().queuedSlices.size());
    };
    functions["getTutorialElemToClickOn"] = [](const Value&) { return getTutorialElemToClickOn(); };
    functions["getFakeMarchTime"] = [](const Value&) { return lessonMarchTime(); };
    functions["getTutorialWorldMapCampCoords"] = [](const Value&) -> std::string { return "nilxnil"; };
    functions["moveToCellByID"] = [](const Value& arguments) { return moveToCellByID(arguments.at(0).integer()); };
    functions["getCityBuildings"] = [](const Value&) { return getCityBuildings(); };
    functions["getCurrentCityLocation"] = [](const Value&) { return getCurrentCityLocation(); };
    functions["goToWoldTile"] = [text](const Value& arguments) { return goToWoldTile(text(arguments)); };
    // Where the world map looks, which need not be the player's city.
    functions["getMyChunkID"] = [](const Value&) -> std::string {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world)
            return "nil";
        // Chunk first, then province, the reverse of what goToWoldTile reads: chunk 12 in province
        // 3 gives "12x3".
        return fmt::format("{}x{}", world->location.chunk_id, world->location.province_id);
    };
    functions["getWorldTiles"] = [](const Value&) -> std::string {
        // Moves the map to the next to last shown tile and answers "true"; no list of tiles is
        // returned.
        moveToNextToLastTile();
        return "true";
    };
    functions["setCityLevel"] = [](const Value& arguments) { return setCityLevel(arguments.at(0)); };
    functions["getElementCoordsForOnClick"] = [text](const Value& arguments) {
        return getElementCoordsForOnClick(text(arguments));
    };
    functions["clickOnElement"] = [text](const Value& arguments) {
        const Ref<rml::Element> element = findByAutomationId(text(arguments));
        if (element)
            element->Click();
        // Tells whether an element with that automation id was found, not what the click did.
        return flag(bool(element));
    };
    functions["getElemValById"] = [text](const Value& arguments) -> std::string {
        const Ref<rml::Element> element = findElementById(text(arguments));
        // A missing element gives "false" here, where the coordinate functions give "nil".
        return element ? element->GetInnerRML().str() : "false";
    };
    functions["getInnerRMLForElemtsWithTag"] = [text](const Value& arguments) {
        return getInnerRMLForElemtsWithTag(text(arguments));
    };
    functions["getTableViewCellsAIds"] = [](const Value&) -> std::string {
        log::debug("amount: %i", findElemntsByTagName("tableview").size());
        return "false";
    };
    functions["getServer"] = [](const Value&) { return ZRConfig::get("server"_k).text("nil"); };
    functions["getSession"] = [](const Value&) { return NetSession::GetCurrent().getApiSession().getSessionKey(); };
    functions["getUDID"] = [](const Value&) { return platform::IdentifierStore::GetInstance().getInstallationId(); };
    functions["getUserInfo"] = [](const Value&) { return getUserInfo(); };
    functions["getMemory"] = [](const Value&) {
        // Counts the bytes of the texture cache alone, in units of 1024 * 1024: 52428800 bytes
        // give 50. The cast to double keeps the fraction.
        return numberToText(double(gfx::TextureCache::GetInstance().getBytesInUse()) / 1048576);
    };
    functions["getFPS"] = [](const Value&) {
        return std::to_string(static_cast<long long>(platform::Application::GetInstance().getFramesPerSecond()));
    };
    functions["sleep"] = [](const Value& arguments) -> std::string {
        // Blocks the calling thread for whole seconds, so whatever else runs on that thread stands
        // still as well.
        std::this_thread::sleep_for(std::chrono::seconds(arguments.at(0).integer()));
        return {};
    };
    functions["dummy"] = [](const Value&) -> std::string { return "hello"; };
    return functions;
}

// Holds the table in a singleton, so that makeFunctions runs once per instance and not on each
// lookup.
struct FunctionTable final : Singleton<FunctionTable> {
    std::map<std::string, Function, std::less<>> all = makeFunctions();
};

const std::map<std::string, Function, std::less<>>& functions() {
    return FunctionTable::GetInstance().all;
}

} // namespace

std::optional<std::string> Call(const std::string& name, const Value& arguments) {
    const auto found = functions().find(name);
    // No value means that the name is unknown, which a caller can tell apart from a function's own
    // "nil" or "false".
    if (found == functions().end())
        return std::nullopt;
    // The functions read their arguments by position, so anything that is no list is replaced by
    // an empty one.
    return found->second(arguments.isList() ? arguments : Value::list());
}

Ref<rml::Element> findElementById(const std::string& id, const Ref<rml::Element>& from) {
    // Without a starting element the visible documents are asked in turn, and the first hit is
    // returned even if that element is hidden itself.
    if (!from) {
        for (const Ref<rml::Document>& document : visibleDocuments())
            if (Ref<rml::Element> found = document->GetElementById(id))
                return found;
        return {};
    }
    // A hidden starting element ends the search, and since the recursion passes each child through
    // here, hidden branches are not searched one by one either.
    if (!from->IsVisible())
        return {};
    if (Ref<rml::Element> found = from->GetElementById(id))
        return found;
    for (const Ref<rml::Element>& child : from->Children())
        if (Ref<rml::Element> found = findElementById(id, child))
            return found;
    return {};
}

// Depth first, the element itself before its children, so the outermost match on a branch wins.
// Visibility is not checked at any level: callers that want shown elements have to start from a
// visible document, and may still get a hidden one inside it.
Ref<rml::Element> findElementByAId(const Ref<rml::Element>& element, const std::string& automationId) {
    if (!element)
        return {};
    if (element->GetAttribute(kAutomationIdAttribute) == automationId)
        return element;
    for (const Ref<rml::Element>& child : element->Children())
        if (Ref<rml::Element> found = findElementByAId(child, automationId))
            return found;
    return {};
}

std::vector<Ref<rml::Element>> findElemntsByTagName(const std::string& tag, const Ref<rml::Element>& from) {
    // The tag has to match exactly as GetTagName spells it.
    return collectAll(from, [&](rml::Element& element) { return element.GetTagName() == tag; });
}

std::vector<Ref<rml::Element>> findElementsWithAtrribute(const std::string& name, const Ref<rml::Element>& from) {
    // Only the presence of the attribute counts; its value is not read.
    return collectAll(from, [&](rml::Element& element) { return element.HasAttribute(name); });
}

} // namespace veldrane::TestDriver
