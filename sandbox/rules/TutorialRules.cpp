#include "base/Json.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane::sandbox {
namespace {

/// The player's tutorial as the server keeps it, in the player's notes: the completed slice types as hexadecimal
/// bytes, whether the first-time part is still on, and the reports so far.
constexpr const char* kNote = "tutorial";
constexpr int kSequenceId = 1;
constexpr int kGoldSlice = 103;
/// The completed bits of every first-time slice type, 1 to 4.
constexpr const char* kAllFirstTime = "1E";
constexpr int kEventSlice = 104;
/// The reports kept per player; the oldest go first.
constexpr std::size_t kKeptReports = 200;
constexpr std::size_t kKeptActionLogs = 20;

Value step(int id, int number, const char* document, const char* header, const char* text, const char* action = nullptr,
           const char* params = nullptr) {
    Value record{{"step_id", id},      {"step_num", number},  {"rml_template", document}, {"popup_header", header},
                 {"popup_text", text}, {"popup_pos", "8,45"}, {"popup_dimm", "84,0"}};
    if (action)
        record.set("action_name", action);
    if (params)
        record.set("action_params", params);
    return record;
}

/// The first-time sequence: a welcome, which offers to skip the tour, the resource bar, a gift of resources, one of
/// gold, the new realm, and a lesson on the world map.
Value firstTimeSlices() {
    Value pointAtBar = step(1002, 2, "FTE_box.rml", "tutorial_resbar_title", "tutorial_resbar_text", "waitForUIClick",
                            "city_resource_bar");
    // Beside the timers down the city's left side, so that the arrow stands clear of their buttons.
    pointAtBar.set("arrow_pos", "58,14");
    pointAtBar.set("arrow_dimm", "10,0");
    pointAtBar.set("highlight_color", "FFD700");
    pointAtBar.set("overlay_amount", 160);
    return Value::list({
        {{"slice_id", 101},
         {"slice_type", 1},
         {"name", "Welcome"},
         {"is_fte", 1},
         {"numSteps", 2},
         {"skippable", true},
         {"steps",
          Value::list(
              {step(1001, 1, "FTE_welcome_skip.rml", "tutorial_welcome_title", "tutorial_welcome_text"), pointAtBar})}},
        {{"slice_id", 102},
         {"slice_type", 2},
         {"name", "Resources"},
         {"is_fte", 1},
         {"numSteps", 1},
         {"steps",
          Value::list({step(1003, 1, "FTE_resources.rml", "tutorial_resources_title", "tutorial_resources_text",
                            "prepopulateResources", "cur_wood|500,cur_stone|200")})}},
        {{"slice_id", kGoldSlice},
         {"slice_type", 3},
         {"name", "Gold"},
         {"is_fte", 1},
         {"numSteps", 2},
         {"steps", Value::list({step(1004, 1, "FTE_gold.rml", "tutorial_gold_title", "tutorial_gold_text",
                                     "prepopulateGold", "50"),
                                step(1005, 2, "FTE_newrealm_popup.rml", "", "")})}},
        // The world map's lesson, in a realm that the client makes up, whose sequence is the content's; it ends on the
        // real map, and with it the first-time part.
        {{"slice_id", kEventSlice},
         {"slice_type", 4},
         {"name", "The realm beyond"},
         {"is_fte", 1},
         {"numSteps", 1},
         {"steps", Value::list({step(1006, 1, "", "", "", "SliceScript", "lesson_world")})}},
    });
}

constexpr int kIdleBuildersSlice = 201;
constexpr int kTrainingSlice = 208;
/// The swordsmen that the kingdom sends as the barracks' lesson starts.
constexpr double kGiftedSwordsmen = 10;
constexpr int kItemsSlice = 209;
constexpr int kNewBuildingSlice = 210;
constexpr int kCraftingSlice = 215;
constexpr int kEventPointsSlice = 217;
constexpr int kAlliesHelpSlice = 220;
/// The step of the allies' lesson at which the realm gives the first help.
constexpr int kFreeHelpStep = 3805;
/// The head start in the running solo event that the events' lesson gives: the first tier's points.
constexpr double kHeadStart = 50;
constexpr int kMasonsSlice = 222;
/// What the realm's masons begin for the player as their lesson starts, and how long they take: short enough for the
/// builders' free hurry.
constexpr const char* kMasonsBuilding = "building_c_rural_farm";
constexpr double kMasonsSeconds = 60;

/// What a step teaches, once the player has played it through: a later lesson leaves out its own step on the same.
struct Lesson {
    const char* topic;
    std::initializer_list<int> stepIds;
};
constexpr const char* kBuildersTimer = "builders_timer";
constexpr const char* kWayBack = "way_back";
const Lesson kLessons[] = {
    {kBuildersTimer, {2007, 2802, 4002}},
    {kWayBack, {2605, 2702}},
};

Value noteOf(Call& call);

/// Whether the player has played a step on that topic through.
bool taught(Call& call, const char* topic) {
    return noteOf(call)["taught"][topic].truthy();
}

/// The grants of a slice's prepopulating step, and that step: resources, and items by uid.
struct Grant {
    int stepId = 0;
    Value amounts = Value::map();
    Value items = Value::map();
};

Grant grantOf(int sliceId) {
    if (sliceId == 102)
        return {1003, {{"cur_wood", 500}, {"cur_stone", 200}}};
    if (sliceId == kGoldSlice)
        return {1004, {{"cur_favor", 50}}};
    if (sliceId == kItemsSlice)
        return {2700, Value::map(), {{"pi_speedup_60m", 2}}};
    return {};
}

/// The camera comes close to the stronghold, which fills the middle of the screen: the box stands below it, and the
/// arrow points at it.
Value guidedUpgrade() {
    Value tap = step(2002, 2, "FTE_box.rml", "tutorial_upgrade_title", "tutorial_upgrade_text", "SliceScript",
                     "waitForBuildingClickByUID[\"building_u_stronghold\"]");
    tap.set("popup_pos", "8,62");
    tap.set("arrow_pos", "top,14");
    tap.set("arrow_dimm", "10,0");
    // The lesson leads to the stronghold's next level: it goes there only while that level is within the player's
    // reach, with the builders free and the costs at hand, since the upgrade's button would refuse the player
    // otherwise.
    tap.set("resources", "building_u_stronghold,2");
    return tap;
}

/// After the story of the burned farm: the player's own first farm, found by its tutorial tag, waits for a tap.
Value firstFarm() {
    Value tap = step(2008, 3, "FTE_box.rml", "tutorial_first_farm_title", "tutorial_first_farm_text", "SliceScript",
                     "waitForBuildingClickByTutorialTag[\"first_farm\"]");
    tap.set("popup_pos", "8,62");
    tap.set("arrow_pos", "top,14");
    tap.set("arrow_dimm", "10,0");
    return tap;
}

/// Once the builders have had their lesson, the farm flickers until the player taps it: the camera comes to it, the
/// food it makes shows in the resource bar, the quests button in the bottom bar waits for the player's tap, and the
/// quests page that it opens waits for a tap on its daily tab. The box on the quests button is the tutorial's view
/// popup, which frames its target itself and takes the tap for it. Since it ends on the daily quests, it comes only
/// while their schedule is open.
Value farmLesson() {
    Value atBar = step(2102, 2, "FTE_box.rml", "tutorial_farm_food_title", "tutorial_farm_food_text", "highlightItem",
                       "city_resource_bar,2");
    atBar.set("popup_pos", "8,66");
    Value atTab = step(2104, 4, "FTE_box.rml", "tutorial_farm_quests_title", "tutorial_farm_quests_text",
                       "waitForUIClick", "daily_tab");
    atTab.set("popup_pos", "8,62");
    Value atButton = step(2103, 3, "v_tutorial_popup_top_left.rml", "tutorial_farm_open_quests_title",
                          "tutorial_farm_open_quests_text", "waitForBotBarClick", "nav_quests");
    atButton.set("popup_pos", "8,20");
    // The view popup lies over the whole screen: any tap on it is the tap on the button.
    atButton.set("full_screen_clickable", 1);
    Value atFarm = step(2101, 1, "FTE_box.rml", "tutorial_farm_title", "tutorial_farm_text", "highlightBuildingByUID",
                        "building_c_rural_farm");
    atFarm.set("popup_pos", "8,66");
    return {{"slice_id", 203},
            {"slice_type", 12},
            {"name", "The farm"},
            {"numSteps", 4},
            {"trigger",
             {{"lua", "scene == 'City' and tutorialCompleted(10) and not tutorialCompleted(12)"},
              {"uids", {{"schedule_daily", 1}}}}},
            {"highlight", {{"BuildingUIDS", "building_c_rural_farm"}}},
            {"steps", Value::list({atFarm, atBar, atButton, atTab})}};
}

/// From the stronghold's page the player starts its upgrade, whose pages then close, and is shown the builders' timer
/// in the city, which the step waits on until the player taps it or the work is done.
Value upgradeAtWork() {
    Value upgrade = step(2005, 3, "FTE_box.rml", "tutorial_upgrade_open_title", "tutorial_upgrade_open_text",
                         "waitForUIClick", "upgrade_btn");
    Value start = step(2006, 4, "FTE_box.rml", "tutorial_upgrade_start_title", "tutorial_upgrade_start_text",
                       "waitForUIClick", "build_btn upgrade_btn");
    Value timer =
        step(2007, 5, "FTE_box.rml", "tutorial_upgrade_timer_title", "tutorial_upgrade_timer_text", "waitForBuilding");
    upgrade.set("popup_pos", "8,20");
    start.set("popup_pos", "8,20");
    timer.set("popup_pos", "8,62");
    return Value::list({upgrade, start, timer});
}

/// The ruin that the player holds from the start, as the world map's lesson names a place: province, chunk and tile.
/// Without one, the lesson looks for the nearest ruin that the map shows.
std::string ownRuinTarget(Call& call) {
    const Value placed = call.kingdom.record("ruins", std::to_string(call.player.id()))["tiles"];
    for (const Value& key : placed.items()) {
        if (call.kingdom.record("tile", key.text())["user_id"].integer() != call.player.id())
            continue;
        std::string place = key.text();
        std::replace(place.begin(), place.end(), '.', ':');
        return "tile," + place + ",,1";
    }
    return "ruin,any,12,1";
}

/// The slot of the player's building of that kind, as the city keeps it.
std::optional<int> slotOf(Call& call, std::string_view uid) {
    const Value kind = call.findRow("Building", "uid", std::string(uid));
    if (!kind)
        return std::nullopt;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".", strings::EmptyParts::Skip);
        if (building["building_id"].integer() == kind["id"].integer() && building["level"].integer() > 0 &&
            parts.size() == 2)
            return Value(parts[1]).integer();
    }
    return std::nullopt;
}

/// Whether the city has a plot of that location still to unlock, whose tap shows what unlocking it takes.
bool hasLockedPlot(const Call& call, std::string_view location) {
    for (const Value& slot : call.content.sheet("BuildingSlot").items()) {
        if (slot["is_extra"] && slot["location"] == Value(std::string(location)) &&
            !call.player.record("ExtraBuildingSlot", kCityKey + "." + slot["id"].text()))
            return true;
    }
    return false;
}

/// After the story of the first raid, the advisor has a word, and the camera shows the city's room to grow, a free
/// plot, then the city's wall, then a plot that waits to be unlocked, where it waits for the player's tap, and goes
/// over the wall to the world map, to the ruin that the player holds beside the city; a tap on the ruin ends the
/// lesson.
Value beyondTheWalls(Call& call) {
    Value advisor = step(2200, 1, "FTE_ilvara_show.rml", "tutorial_advisor_ilvara", "tutorial_beyond_walls_text");
    advisor.set("overlay_amount", 120);
    Value freePlot = step(2201, 2, "FTE_box.rml", "tutorial_plots_title", "tutorial_plots_text",
                          "highlightBuildingAutoSlot", "urban,1");
    Value steps = Value::list({advisor, freePlot});
    if (const std::optional<int> wall = slotOf(call, "building_u_wall")) {
        Value atWall = step(2205, 3, "FTE_box.rml", "tutorial_wall_title", "tutorial_wall_text", "highlightBuilding",
                            fmt::format("{},1", *wall).c_str());
        atWall.set("popup_pos", "8,12");
        steps.push(atWall);
    }
    // The box asks for a tap on the locked plot, so the step waits for it: the tap opens the plot's page, which says
    // what unlocking it takes, and the lesson goes on over the wall once the player has closed that page.
    Value lockedPlot = step(2202, static_cast<int>(steps.size()) + 1, "FTE_box.rml", "tutorial_locked_plot_title",
                            "tutorial_locked_plot_text", "SliceScript", "waitForUnlockablePlotClickAuto[\"urban\"]");
    if (hasLockedPlot(call, "urban"))
        steps.push(lockedPlot);
    Value atRuin = step(2203, static_cast<int>(steps.size()) + 1, "FTE_box.rml", "tutorial_ruins_title",
                        "tutorial_ruins_text", "WorldSceneClick", ownRuinTarget(call).c_str());
    for (Value* shown : {&freePlot, &lockedPlot, &atRuin})
        shown->set("popup_pos", "8,12");
    steps.push(atRuin);
    return {{"slice_id", 204},
            {"slice_type", 13},
            {"name", "Beyond the walls"},
            {"numSteps", static_cast<int>(steps.size())},
            {"trigger", {{"lua", "scene == 'City' and tutorialCompleted(11) and not tutorialCompleted(13)"}}},
            {"steps", steps}};
}

/// Back in the city after the ruins, the mail button flickers with a hand until the player taps it: the mail opens,
/// and the lesson ends on a tap on its reports tab, where the scouts' and the battles' reports come. The box frames the
/// tab without shading the mail, so that the player reads the list beside it.
Value mailLesson() {
    Value atReports =
        step(2302, 2, "FTE_box.rml", "tutorial_mail_title", "tutorial_mail_text", "waitForUIClick", "reports");
    atReports.set("popup_pos", "8,40");
    atReports.set("no_tint", 1);
    return {{"slice_id", 205},
            {"slice_type", 14},
            {"name", "The mail"},
            {"numSteps", 2},
            {"trigger", {{"lua", "scene == 'City' and tutorialCompleted(13) and not tutorialCompleted(14)"}}},
            {"highlight", {{"RmlID", "nav_mail"}, {"hasHand", true}, {"handLocation", "top"}}},
            {"steps", Value::list({step(2301, 1, "", "", "", "autoClick", "nav_mail"), atReports})}};
}

/// The first time the player is in the explorer dungeon: a short film of the crypt, a fanfare, then the moves left
/// and the floor's map. The dungeon holds its fight until the lesson is over.
Value dungeonLesson() {
    Value moves = step(2403, 3, "FTE_box.rml", "tutorial_dungeon_title", "tutorial_dungeon_moves_text", "highlightItem",
                       "moves_remaining_label,5");
    Value map = step(2404, 4, "FTE_box.rml", "tutorial_dungeon_title", "tutorial_dungeon_map_text", "waitForUIClick",
                     "full_map_button");
    for (Value* shown : {&moves, &map})
        shown->set("popup_pos", "8,40");
    return {{"slice_id", 206},
            {"slice_type", 15},
            {"name", "The crypt"},
            {"numSteps", 4},
            // Only where the dungeon's gate is open for the player.
            {"trigger",
             {{"lua", "scene == 'Dungeon' and isGameFeatureActive('DungeonFeature') and not tutorialCompleted(15)"}}},
            {"steps", Value::list({step(2401, 1, "", "", "", "video", "dungeon_intro"),
                                   step(2402, 2, "", "", "", "playAudioEvent", "tutorialDungeonEnter"), moves, map})}};
}

/// On the world map after the mail's lesson: the hunting grounds, a realm of the lesson's own where the finder turns
/// up a beast for the player to hunt, and then the real map again. A player who has slain a beast already is told so
/// and spared the hunt: the sequence learns it from its argument.
Value finderLesson(Call& call) {
    const bool hunted = ProfileStats::count(call.kingdom, call.player.id(), "monsters_killed") > 0;
    const std::string script = hunted ? "tile_finder[true]" : "tile_finder[false]";
    return {
        {"slice_id", 207},
        {"slice_type", 16},
        {"name", "Hunting grounds"},
        {"numSteps", 1},
        // The map's own bar opens as the map does, where a check of the triggers at the scene's start would be
        // held by the documents that load with it.
        {"trigger", {{"rml", "world_scene_hud.rml"}, {"lua", "tutorialCompleted(14) and not tutorialCompleted(16)"}}},
        {"steps", Value::list({step(2501, 1, "", "", "", "SliceScript", script.c_str())})}};
}

/// The first time the barracks' page opens on a barracks that stands: a card tells of the swordsmen that the kingdom
/// sends as the lesson starts, the slider moves to half of what the barracks may train at once, the player trains
/// them, goes back to the city, where the batch's timer in the bar opens the speed-ups that cut the training short,
/// and the store then shows those that it sells.
Value trainingLesson() {
    Value gift =
        step(2606, 1, "FTE_welcome.rml", "tutorial_train_gift_title", "tutorial_train_gift_text", "prepopulateUnits");
    Value slide = step(2601, 2, "FTE_box.rml", "tutorial_train_title", "tutorial_train_slider_text",
                       "animateSliderbarToValue", "train_slider,50,2");
    Value train = step(2602, 3, "FTE_box.rml", "tutorial_train_title", "tutorial_train_button_text", "waitForUIClick",
                       "train_btn");
    // The lesson leads to the button only while the barracks can train a swordsman: its costs at hand and what it
    // asks of the city met, since the button would refuse the player otherwise.
    train.set("resources", "unit_swordsman");
    Value back = step(2605, 4, "FTE_box.rml", "tutorial_train_title", "tutorial_train_back_text", "waitForTopBarClick",
                      "nav_back_btn");
    // The batch's own timer in the city's bar exists only once it trains: the step names it by the unit it trains.
    Value hurry = step(2604, 5, "FTE_box.rml", "tutorial_train_title", "tutorial_train_timer_text",
                       "waitForTimerUIClick", "GetSpeedUpButtonId('unit_swordsman', 'training')");
    for (Value* shown : {&slide, &train, &back})
        shown->set("popup_pos", "8,12");
    hurry.set("popup_pos", "8,40");
    // The arrow stands over the slider, at the point the climb ends.
    slide.set("arrow_pos", "top,4");
    slide.set("arrow_dimm", "10,0");
    return {{"slice_id", kTrainingSlice},
            {"slice_type", 17},
            {"name", "Training"},
            {"numSteps", 6},
            {"trigger",
             {{"rml", "build_barracks_upgrade.rml"},
              {"lua", "not tutorialCompleted(17)"},
              {"uids", {{"building_c_urban_barracks", 1}}}}},
            {"steps", Value::list({gift, slide, train, back, hurry,
                                   step(2603, 6, "", "", "", "showContextualSale", "tutorial_troops")})}};
}

/// The first time the items page opens, a card tells of a gift of speed-ups, which the player has once it is closed;
/// the lesson then points at the tab of the items that the player owns, where the gift lies, and at the way back in
/// the top bar, and ends on the tap that goes back. A player whom the barracks' lesson has led back by that arrow
/// already is not shown it again: the lesson ends on the tab.
Value itemsLesson(Call& call) {
    Value gift =
        step(2700, 1, "FTE_welcome.rml", "tutorial_items_gift_title", "tutorial_items_gift_text", "prepopulateItems");
    Value atTab =
        step(2701, 2, "FTE_box.rml", "tutorial_items_title", "tutorial_items_text", "waitForUIClick", "my_items_tab");
    // The box points at where the gift lies: it waits until the player holds as many speed-ups as the gift brings.
    atTab.set("requirements", grantOf(kItemsSlice).items);
    Value atBack = step(2702, 3, "FTE_box.rml", "tutorial_items_back_title", "tutorial_items_back_text",
                        "waitForTopBarClick", "nav_back_btn");
    for (Value* shown : {&atTab, &atBack})
        shown->set("popup_pos", "8,40");
    Value steps = Value::list({gift, atTab});
    if (!taught(call, kWayBack))
        steps.push(atBack);
    return {{"slice_id", kItemsSlice},
            {"slice_type", 18},
            {"name", "The items"},
            {"numSteps", static_cast<int>(steps.size())},
            {"trigger", {{"rml", "item_store2.rml"}, {"lua", "not tutorialCompleted(18)"}}},
            {"steps", steps}};
}

/// Back in the city after the items' lesson, the sign of the realm's events over the city waits for the player's tap,
/// which opens the list of the events, and ends the lesson. A player whom the sign's card after the crafting lesson
/// has already shown the sign has nothing left to learn here, and has no such lesson.
Value eventsLesson() {
    Value atSign = step(3001, 1, "FTE_box.rml", "tutorial_events_title", "tutorial_events_text", "waitForOverlayClick",
                        "gameevent_hud_btn");
    atSign.set("popup_pos", "8,40");
    return {{"slice_id", 212},
            {"slice_type", 21},
            {"name", "The events"},
            {"numSteps", 1},
            {"trigger",
             {{"lua", "scene == 'City' and tutorialCompleted(18) and not tutorialCompleted(21) and not "
                      "tutorialCompleted(25)"}}},
            {"steps", Value::list({atSign})}};
}

/// The next time the player comes out to the real map after the hunting grounds, the camera comes to the player's own
/// city and waits for the player's tap on it, then goes on to the wolf nearest to it, a beast of the realm's own, and
/// the lesson ends on the player's tap on the wolf. A player who has slain a beast already knows what hunting takes:
/// the lesson ends on the city for them. A player whose city has no place on the map has no such lesson.
Value homeOnTheMap(Call& call, const WorldLayout::Place& home) {
    const std::string target = fmt::format("{}:{}:{},Field", home.province, home.chunk, home.tile);
    Value atHome =
        step(2901, 1, "FTE_box.rml", "tutorial_home_title", "tutorial_home_text", "waitForSceneClick", target.c_str());
    atHome.set("popup_pos", "8,12");
    Value steps = Value::list({atHome});
    if (ProfileStats::count(call.kingdom, call.player.id(), "monsters_killed") == 0) {
        Value atWolf = step(2902, 2, "FTE_box.rml", "tutorial_wolf_title", "tutorial_wolf_text", "WorldSceneClick",
                            "creature,wmo_wolf,,1");
        atWolf.set("popup_pos", "8,12");
        steps.push(atWolf);
    }
    return {
        {"slice_id", 211},
        {"slice_type", 20},
        {"name", "Home on the map"},
        {"numSteps", static_cast<int>(steps.size())},
        {"trigger", {{"rml", "world_scene_hud.rml"}, {"lua", "tutorialCompleted(16) and not tutorialCompleted(20)"}}},
        {"steps", steps}};
}

/// Back home after the hunting grounds, the first page of a new building waits for the tap on Build; the builders'
/// timer then waits for a tap that hurries them, or for the work's end, and the lesson ends once the city shows the
/// building standing. A player whom another lesson has shown the builders' timer already is not shown it again: the
/// lesson ends on Build. Its Build would only open the builders' queue while every builder is at work: the kingdom
/// then refuses the lesson's start, and the lesson comes again the next session.
Value newBuildingLesson(Call& call) {
    Value build = step(2801, 1, "FTE_box.rml", "tutorial_new_building_title", "tutorial_new_building_text",
                       "waitForUIClickArgs", "upgrade_btn");
    Value timer = step(2802, 2, "FTE_box.rml", "tutorial_new_building_timer_title", "tutorial_new_building_timer_text",
                       "waitForBuildingAutoSlot");
    Value standing = step(2803, 3, "FTE_box.rml", "tutorial_new_building_done_title", "tutorial_new_building_done_text",
                          "waitForBuildingSynchronized");
    build.set("popup_pos", "8,20");
    for (Value* shown : {&timer, &standing})
        shown->set("popup_pos", "8,62");
    const Value steps = taught(call, kBuildersTimer) ? Value::list({build}) : Value::list({build, timer, standing});
    return {{"slice_id", kNewBuildingSlice},
            {"slice_type", 19},
            {"name", "A new building"},
            {"numSteps", static_cast<int>(steps.size())},
            {"trigger",
             {{"rml", "build_new_building_page.rml"}, {"lua", "tutorialCompleted(16) and not tutorialCompleted(19)"}}},
            {"steps", steps}};
}

/// The first time a player without an alliance opens the alliance page, a sequence of the content's tells what allies
/// are for, waits for the tap on Join of the first alliance in the list, and once the kingdom has taken the player in,
/// says what the alliance gives.
Value allianceLesson() {
    return {{"slice_id", 213},
            {"slice_type", 22},
            {"name", "Allies"},
            {"numSteps", 1},
            {"trigger", {{"rml", "alliance_noalliance.rml"}, {"lua", "not tutorialCompleted(22)"}}},
            {"steps", Value::list({step(3101, 1, "", "", "", "SliceScript", "alliance")})}};
}

/// Back in the city after the alliance's lesson, while the quest bar holds the finished farm for its reward, the bar
/// pulses (it pulses its own elements, without the hand of other highlights); its tap starts the lesson, whose card
/// tells what the bar is for, and whose box waits for the tap on the bar that claims the reward.
Value questBarLesson() {
    // The steward tells of the bar, in the second advisor's document, whose hand points at the way on.
    Value about = step(3201, 1, "FTE_mereth_show.rml", "tutorial_advisor_mereth", "tutorial_quest_bar_text");
    Value claim = step(3202, 2, "FTE_box.rml", "tutorial_quest_bar_title", "tutorial_quest_bar_claim_text",
                       "waitForUIClick", "quest_bar");
    claim.set("popup_pos", "8,40");
    return {{"slice_id", 214},
            {"slice_type", 23},
            {"name", "The quest bar"},
            {"numSteps", 2},
            {"trigger",
             {{"lua", "scene == 'City' and questUID == 'quest_build_farm' and tutorialSliceCompleted(213) and not "
                      "tutorialCompleted(23)"}}},
            {"highlight", {{"RmlID", "quest_bar"}}},
            {"steps", Value::list({about, claim})}};
}

/// The first time the forge's crafting page opens, a card lists the iron that makes the first blade, and a box waits
/// for the tap on the first of those materials among the player's own.
Value craftingLesson() {
    Value materials = step(3301, 1, "FTE_crafting.rml", "tutorial_craft_title", "tutorial_craft_text",
                           "prepopulateItems", "mat_iron3,mat_iron4");
    Value pick = step(3302, 2, "FTE_box.rml", "tutorial_craft_title", "tutorial_craft_pick_text", "waitForUIClick",
                      "item_mat_iron3");
    pick.set("popup_pos", "8,62");
    return {{"slice_id", kCraftingSlice},
            {"slice_type", 24},
            {"name", "Crafting"},
            {"numSteps", 2},
            {"trigger", {{"rml", "crafting_craft.rml"}, {"lua", "not tutorialCompleted(24)"}}},
            {"steps", Value::list({materials, pick})}};
}

/// Back in the city after the crafting lesson, the picture of the events' sign pulses; its tap starts a card that tells
/// what the sign leads to. A player who has learnt the sign from the events' lesson after the items' one has no such
/// card: it would stop them, long after, to point at what they have tapped already.
Value eventSignLesson() {
    return {{"slice_id", 216},
            {"slice_type", 25},
            {"name", "The events' sign"},
            {"numSteps", 1},
            {"trigger",
             {{"lua", "scene == 'City' and tutorialSliceCompleted(215) and not tutorialCompleted(25) and not "
                      "tutorialCompleted(21)"}}},
            {"highlight", {{"RmlImageID", "gameevent_hud_icon"}, {"hasHand", true}}},
            {"steps",
             Value::list({step(3401, 1, "FTE_welcome.rml", "tutorial_event_sign_title", "tutorial_event_sign_text")})}};
}

/// The first time the events' list opens after the crafting lesson and a lesson on the events' sign (its card, or the
/// events' lesson that stands for it), the kingdom gives the player a head start in the
/// running solo event as the lesson starts; the lesson waits for it, and then for the tap on that event's row, whose
/// points page shows the head start, under a word on the tiers. A start that fails ends the lesson without the head
/// start, and the lesson comes again the next time the list opens. Without a running solo event there is no such
/// lesson.
///
/// The client keeps the lesson for the whole session, while the event it names runs for only a few hours: the lesson
/// no longer starts once that event would have ended by the session's clock, and the kingdom, which keeps the event
/// the lesson was served with, refuses a start after it has ended. The next session's lesson names the event then
/// running.
std::optional<Value> eventPointsLesson(Call& call) {
    const std::optional<SoloEventRun> running = runningSoloEvent(call);
    if (!running)
        return std::nullopt;
    noteOf(call).set("head_start_event", static_cast<double>(running->id));
    const std::string row = fmt::format("event_{}", running->id);
    Value atRow = step(3502, 2, "FTE_box.rml", "tutorial_event_points_title", "tutorial_event_points_text",
                       "waitForUIClick", row.c_str());
    atRow.set("popup_pos", "8,62");
    // Over the points page, a word on the tiers, which a tap anywhere puts away.
    Value atTiers = step(3503, 3, "FTE_box.rml", "tutorial_event_points_title", "tutorial_event_tiers_text");
    atTiers.set("popup_pos", "8,62");
    atTiers.set("full_screen_clickable", 1);
    // The session's clock starts before the lesson arrives, so the lesson stops a little before its event ends.
    const auto left = static_cast<std::int64_t>(std::floor(running->ends - call.now));
    return Value{
        {"slice_id", kEventPointsSlice},
        {"slice_type", 26},
        {"name", "A head start"},
        {"numSteps", 3},
        {"repeatable", true},
        {"trigger",
         {{"rml", "gameeventsv2_option_popup.rml"},
          {"lua", fmt::format("tutorialSliceCompleted(215) and (tutorialSliceCompleted(216) or tutorialCompleted(21)) "
                              "and not tutorialCompleted(26) and "
                              "playTimeElapseSinceStart < {}",
                              left)}}},
        {"steps", Value::list({step(3501, 1, "", "", "", "prepopulateEventPoints"), atRow, atTiers})}};
}

/// Once the quest bar's lesson is behind a player who has joined an alliance, the first upgrade page that opens leads
/// to the allies' help: a box waits on the upgrade's own button, a card tells that allies can cut the work short, a box
/// waits on the help button of the job's timer, and a card tells that the realm gives the first help, which comes as
/// the lesson ends.
Value alliesHelpLesson() {
    Value start = step(3801, 1, "FTE_box.rml", "tutorial_allies_help_title", "tutorial_allies_help_start_text",
                       "waitForUIClick", "build_btn upgrade_btn");
    start.set("popup_pos", "8,20");
    Value ask = step(3802, 2, "FTE_welcome.rml", "tutorial_allies_help_title", "tutorial_allies_help_ask_text");
    // One help asked for the one job that runs.
    Value atHelp = step(3803, 3, "FTE_box.rml", "tutorial_allies_help_title", "tutorial_allies_help_button_text",
                        "waitForUIClickWithCount", "GetHelpButtonId('building'),1");
    atHelp.set("popup_pos", "8,62");
    atHelp.set("arrow_pos", "58,14");
    atHelp.set("arrow_dimm", "10,0");
    Value first = step(3804, 4, "FTE_welcome.rml", "tutorial_allies_help_title", "tutorial_allies_help_free_text");
    Value give = step(kFreeHelpStep, 5, "", "", "", "giveFreeAllianceHelp");
    return {{"slice_id", kAlliesHelpSlice},
            {"slice_type", 29},
            {"name", "Allies' help"},
            {"numSteps", 5},
            // Help is asked of allies, so the lesson waits for a player who holds a rank in an alliance.
            {"trigger",
             {{"rml", "build_upgrade_page.rml"},
              {"lua", "tutorialSliceCompleted(214) and not tutorialCompleted(29)"},
              {"uids", {{"alliance_rank_1", 1}}}}},
            {"steps", Value::list({start, ask, atHelp, first, give})}};
}

/// After the allies' help, the first time the prize caves' list opens while the player holds the energy of a hit in
/// the mine, a box waits on the mine's Enter, whose tap takes the player down into it.
Value cavesLesson(Call& call) {
    const double hit = call.findRow("PrizeCave", "uid", "pc_mine")["normal_cost"].number();
    Value atEnter = step(3901, 1, "FTE_box.rml", "tutorial_caves_title", "tutorial_caves_enter_text", "waitForUIClick",
                         "GetSpeedDungeonId('pc_mine')");
    atEnter.set("popup_pos", "8,66");
    return {
        {"slice_id", 221},
        {"slice_type", 30},
        {"name", "The prize caves"},
        {"numSteps", 1},
        {"trigger",
         // The kingdom trials its lessons by the players' groups; this one has a single group, which holds everyone.
         // The mine's Enter leads to a hit, so the lesson waits for a player who holds the dark energy of one.
         {{"rml", "prize_cave_root.rml"},
          {"lua", "tutorialSliceCompleted(220) and not tutorialCompleted(30) and getGroupID(1) == 1"},
          {"uids", {{"cur_dark_energy", std::max(hit, 1.0)}}}}},
        {"steps", Value::list({atEnter})}};
}

/// The plot where the realm's masons began the player's farm, once they have.
std::optional<int> masonsPlot(Call& call) {
    const Value plot = noteOf(call)["masons_plot"];
    return plot.isPresent() ? std::optional<int>(plot.integer()) : std::nullopt;
}

/// After the head start in the running event, back in the city: a card tells that the realm's masons have begun a farm
/// for the player, which the kingdom starts as the lesson does, and a box waits on that farm's own speed-up in the
/// timer bar, named by the farm's uid, until the player taps it or the masons are done. Served until the masons have
/// come and their work is over; a start that cannot begin the farm (no free field, the builders at work) is refused,
/// and the lesson comes again the next session. A player whom another lesson has shown the builders' timer already
/// has only the card.
Value masonsLesson(Call& call) {
    Value gift =
        step(4001, 1, "FTE_welcome.rml", "tutorial_masons_title", "tutorial_masons_text", "prepopulateBuildings");
    const std::string speedUp = fmt::format("GetSpeedUpButtonId('{}', 'building')", kMasonsBuilding);
    Value hurry = step(4002, 2, "FTE_box.rml", "tutorial_masons_timer_title", "tutorial_masons_timer_text",
                       "waitForTimerUIClick", speedUp.c_str());
    hurry.set("popup_pos", "8,40");
    hurry.set("arrow_pos", "58,14");
    hurry.set("arrow_dimm", "10,0");
    const Value steps = taught(call, kBuildersTimer) ? Value::list({gift}) : Value::list({gift, hurry});
    return {{"slice_id", kMasonsSlice},
            {"slice_type", 31},
            {"name", "The masons' gift"},
            {"numSteps", static_cast<int>(steps.size())},
            {"repeatable", true},
            {"trigger", {{"lua", "scene == 'City' and tutorialSliceCompleted(217) and not tutorialCompleted(31)"}}},
            {"steps", steps}};
}

/// The first time the hero's page opens, a box waits on the way to the hero's skills, while the hero may learn the
/// first skill of the tree; the tap opens the skills and ends the lesson.
Value heroSkillsLesson() {
    Value atSkills = step(4101, 1, "FTE_box.rml", "tutorial_hero_skills_title", "tutorial_hero_skills_text",
                          "waitForUIClick", "hero_skills_btn");
    atSkills.set("popup_pos", "8,62");
    atSkills.set("resources", "hskill_vigor,1");
    return {{"slice_id", 223},
            {"slice_type", 32},
            {"name", "The hero's skills"},
            {"numSteps", 1},
            {"trigger", {{"rml", "hero_equipment_V3.rml"}, {"lua", "not tutorialCompleted(32)"}}},
            {"steps", Value::list({atSkills})}};
}

/// Back in the city after the masons' gift, the stronghold flickers until the player taps it; the tap starts the
/// lesson, whose box then waits on the stronghold as it pulses, and the next tap opens the stronghold and ends the
/// lesson. Its word, that the stronghold's level limits every other building, is the card's at the stronghold's second
/// level: a player who has had that card has nothing left to learn here, and has no such lesson.
Value strongholdLesson() {
    Value atStronghold = step(4201, 1, "FTE_box.rml", "tutorial_stronghold_title", "tutorial_stronghold_text",
                              "SliceScript", "waitForBuildingClickByUID[\"building_u_stronghold\"]");
    atStronghold.set("popup_pos", "8,62");
    atStronghold.set("arrow_pos", "top,14");
    atStronghold.set("arrow_dimm", "10,0");
    return {{"slice_id", 224},
            {"slice_type", 33},
            {"name", "The stronghold"},
            {"numSteps", 1},
            {"trigger",
             {{"lua", "scene == 'City' and tutorialSliceCompleted(222) and not tutorialCompleted(33) and not "
                      "tutorialCompleted(11)"}}},
            {"highlight", {{"BuildingUID", "building_u_stronghold"}}},
            {"steps", Value::list({atStronghold})}};
}

/// The slices that start from what the player does, after the first-time part.
Value contextualSlices(Call& call) {
    Value idleSteps = Value::list(
        {step(2001, 1, "FTE_contextual_start.rml", "tutorial_idle_title", "tutorial_idle_text"), guidedUpgrade()});
    for (const Value& atWork : upgradeAtWork().items())
        idleSteps.push(atWork);
    Value slices = Value::list({
        {{"slice_id", kIdleBuildersSlice},
         {"slice_type", 10},
         {"name", "Idle builders"},
         {"numSteps", static_cast<int>(idleSteps.size())},
         {"skippable", true},
         // It waits out the first-time part, whose own guides lead the player meanwhile, and is not offered once the
         // stronghold has reached its second level without it: the lesson's Upgrade would then lead past that level,
         // whose next may well be out of reach. While every builder is at work the kingdom refuses its start, and it
         // comes again the next session.
         {"trigger",
          {{"lua", "scene == 'City' and idleTimeElapse >= 60 and not tutorialCompleted(10) and not isActiveFTE() and "
                   "not tutorialCompleted(11)"}}},
         {"steps", idleSteps}},
        {{"slice_id", 202},
         {"slice_type", 11},
         {"name", "Second stronghold level"},
         {"numSteps", 3},
         {"trigger", {{"building_level", {{"uid", "building_u_stronghold"}, {"level", 2}}}}},
         // A tip with no action to wait for: its document must carry its own Continue, or nothing ends it. The story
         // of the first raid follows, told on a card of its own, and then the camera finds the player's first farm by
         // the tag it was given, whichever farm stands higher, and waits for its tap.
         {"steps", Value::list({step(2003, 1, "FTE_welcome.rml", "tutorial_upgraded_title", "tutorial_upgraded_text"),
                                step(2004, 2, "", "", "", "NarrativeEpisode", "first_raid"), firstFarm()})}},
        farmLesson(),
        beyondTheWalls(call),
        mailLesson(),
        dungeonLesson(),
        finderLesson(call),
        trainingLesson(),
        itemsLesson(call),
        newBuildingLesson(call),
        eventsLesson(),
        allianceLesson(),
        questBarLesson(),
        craftingLesson(),
        eventSignLesson(),
        alliesHelpLesson(),
        cavesLesson(call),
        heroSkillsLesson(),
        strongholdLesson(),
    });
    if (const std::optional<WorldLayout::Place> home = WorldLayout::cityPlace(call))
        slices.push(homeOnTheMap(call, *home));
    if (const std::optional<Value> headStart = eventPointsLesson(call))
        slices.push(*headStart);
    if (const std::optional<int> plot = masonsPlot(call); !plot || isUnderConstruction(call, *plot))
        slices.push(masonsLesson(call));
    return slices;
}

/// A player from before the tutorial has it behind them.
Value noteOf(Call& call) {
    Value notes = call.player.notes();
    if (!notes[kNote].isTable())
        notes.set(kNote, {{"completed", kAllFirstTime}, {"fte", 0}, {"reports", Value::list()}});
    return notes[kNote];
}

std::string bytesToHex(const std::string& bytes) {
    std::string hex;
    for (const unsigned char byte : bytes)
        hex += fmt::format("{:02X}", byte);
    return hex;
}

std::string hexToBytes(std::string_view hex) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
    return bytes;
}

/// The completion bit of a slice type; types beyond the bits the client keeps are refused.
void complete(Call& call, int type) {
    require(type >= 0 && type <= 65535, "error_request_failed");
    Value note = noteOf(call);
    std::string bytes = hexToBytes(note["completed"].text());
    const std::size_t byte = static_cast<std::size_t>(type) / 8;
    if (bytes.size() <= byte)
        bytes.resize(byte + 1, '\0');
    bytes[byte] = static_cast<char>(static_cast<unsigned char>(bytes[byte]) | (1U << (type % 8)));
    note.set("completed", bytesToHex(bytes));
}

/// Keeps every report, by action, for the tests and the developer tools.
void keep(Call& call, const std::string& action) {
    Value note = noteOf(call);
    Value reports = note["reports"].isTable() ? note["reports"] : Value::list();
    Value params = Value::map();
    for (const auto& [name, value] : call.params.fields()) {
        if (!name.starts_with("_"))
            params.set(name, value);
    }
    reports.push(Value{{"action", action}, {"params", params}, {"time", call.now}});
    Value kept = Value::list();
    const std::size_t skip = reports.size() > kKeptReports ? reports.size() - kKeptReports : 0;
    for (std::size_t index = skip; index < reports.size(); ++index)
        kept.push(reports.at(index));
    note.set("reports", kept);
}

/// A new player starts the first-time tutorial, unless the kingdom says that new players have it behind them; a bot
/// never plays it.
void startTutorial(Call& call) {
    const bool firstTime = call.kingdom.settings().firstTimeTutorial && !call.player.isBot();
    call.player.notes().set(
        kNote, {{"completed", firstTime ? "" : kAllFirstTime}, {"fte", firstTime ? 1 : 0}, {"reports", Value::list()}});
}

/// The completed types to tell the client: a player whose first-time part is over has all of its slices behind them,
/// also those that came after they played it.
std::string completedOf(const Value& note) {
    std::string bytes = hexToBytes(note["completed"].text());
    if (note["fte"].integer() != 0)
        return bytesToHex(bytes);
    const std::string all = hexToBytes(kAllFirstTime);
    if (bytes.size() < all.size())
        bytes.resize(all.size(), '\0');
    for (std::size_t at = 0; at < all.size(); ++at)
        bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(all[at]));
    return bytesToHex(bytes);
}

void addTutorialToLogin(Call& call, Value& answer) {
    const Value note = noteOf(call);
    answer.set("tutorial", {{"sequence_id", kSequenceId},
                            {"completed", completedOf(note)},
                            {"isFTE", note["fte"].integer()},
                            {"eventSlice", kEventSlice},
                            {"arrow", "tut_arrow"},
                            {"arrow_col", 0},
                            {"arrow_glow", 0},
                            {"disable_fte_sale", 0},
                            {"slices", firstTimeSlices()}});
}

Rules::Action report(std::string action, std::function<void(Call&)> effect = {}) {
    return [action = std::move(action), effect = std::move(effect)](Call& call) {
        keep(call, action);
        if (effect)
            effect(call);
        return Value::map();
    };
}

/// The grants of a slice come once, however often it starts, ends or is skipped.
void grantOnce(Call& call, int sliceId) {
    Value note = noteOf(call);
    Value granted = note["granted"].isTable() ? note["granted"] : Value::map();
    if (granted[std::to_string(sliceId)].truthy())
        return;
    const Grant grant = grantOf(sliceId);
    credit(call, grant.amounts);
    for (const auto& [uid, count] : grant.items.fields())
        giveItems(call, uid, count.number());
    granted.set(std::to_string(sliceId), true);
    note.set("granted", granted);
}

/// The crafting lesson's card lists the iron of the first blade: as the slice starts, the kingdom tops the player's
/// stock of each up to what the blade takes.
void prepareCraftingLesson(Call& call) {
    constexpr std::pair<int, int> kIron[] = {{3, 2}, {4, 2}};
    for (const auto& [id, count] : kIron) {
        const std::string key = std::to_string(id);
        if (call.player.record("EmpireCraftResource", key)["item_count"].number() < count)
            call.player.set("EmpireCraftResource", key, {{"item_id", id}, {"item_count", count}});
    }
}

/// The barracks' lesson starts the army with a few swordsmen, once, however often it starts.
void prepareTrainingLesson(Call& call) {
    Value note = noteOf(call);
    Value granted = note["granted"].isTable() ? note["granted"] : Value::map();
    if (granted[std::to_string(kTrainingSlice)].truthy())
        return;
    if (const Value unit = call.findRow("Unit", "uid", "unit_swordsman")) {
        settleBalances(call);
        Value troops =
            call.player.set("city_unit", kCityKey + "." + unit["id"].text(), {{"city_id", 1}, {"unit_id", unit["id"]}});
        troops.set("unit_count", troops["unit_count"].number() + kGiftedSwordsmen);
    }
    granted.set(std::to_string(kTrainingSlice), true);
    note.set("granted", granted);
}

/// The head start comes once, however often the lesson starts.
void prepareEventPointsLesson(Call& call) {
    Value note = noteOf(call);
    // A lesson served with an event that has since ended points at a row the list no longer has.
    const std::optional<std::int64_t> running = runningSoloEventId(call);
    const Value named = note["head_start_event"];
    require(running && (!named.isPresent() || named.integer() == *running), "gameevents_error_unknown_event");
    Value granted = note["granted"].isTable() ? note["granted"] : Value::map();
    if (granted[std::to_string(kEventPointsSlice)].truthy())
        return;
    if (giveSoloEventPoints(call, kHeadStart) > 0)
        granted.set(std::to_string(kEventPointsSlice), true);
    note.set("granted", granted);
}

/// The masons begin the farm once; a later start goes on only while their work lasts.
void prepareMasonsLesson(Call& call) {
    if (const std::optional<int> plot = masonsPlot(call)) {
        require(isUnderConstruction(call, *plot), "building_error_no_work");
        return;
    }
    const int plot = beginGiftedBuilding(call, kMasonsBuilding, kMasonsSeconds);
    noteOf(call).set("masons_plot", plot);
}

Value startSlice(Call& call) {
    keep(call, "start_slice");
    if (call.integer("slice_id") == kTrainingSlice)
        prepareTrainingLesson(call);
    if (call.integer("slice_id") == kCraftingSlice)
        prepareCraftingLesson(call);
    if (call.integer("slice_id") == kEventPointsSlice)
        prepareEventPointsLesson(call);
    if (call.integer("slice_id") == kMasonsSlice)
        prepareMasonsLesson(call);
    // Both lessons lead to work for a builder, which would only open the builders' queue while every one is busy.
    if (call.integer("slice_id") == kNewBuildingSlice || call.integer("slice_id") == kIdleBuildersSlice)
        requireFreeBuilder(call);
    return Value::map();
}

/// The topic of a step played through is one the player has learnt.
void learn(Call& call, int stepId) {
    for (const Lesson& lesson : kLessons) {
        if (std::ranges::find(lesson.stepIds, stepId) == lesson.stepIds.end())
            continue;
        Value note = noteOf(call);
        Value learnt = note["taught"].isTable() ? note["taught"] : Value::map();
        learnt.set(lesson.topic, true);
        note.set("taught", learnt);
    }
}

/// A gift's card shows what it brings, and the city has it once the player has collected it: the step that shows
/// the card has ended, or its slice has, also by a skip.
Value completedStep(Call& call) {
    keep(call, "completed_step");
    const int stepId = call.integer("step_id");
    for (const int sliceId : {102, kGoldSlice, kItemsSlice})
        if (grantOf(sliceId).stepId == stepId)
            grantOnce(call, sliceId);
    if (call.integer("skipped", 0) == 0)
        learn(call, stepId);
    return Value::map();
}

Value completedSlice(Call& call) {
    keep(call, "completed_slice");
    if (const int sliceId = call.integer("slice_id"); grantOf(sliceId).stepId)
        grantOnce(call, sliceId);
    return Value::map();
}

/// Whether every first-time slice type is among the completed ones.
bool firstTimeDone(const Value& note) {
    const std::string bytes = hexToBytes(note["completed"].text());
    const std::string all = hexToBytes(kAllFirstTime);
    for (std::size_t at = 0; at < all.size(); ++at) {
        const auto wanted = static_cast<unsigned char>(all[at]);
        if (at >= bytes.size() || (static_cast<unsigned char>(bytes[at]) & wanted) != wanted)
            return false;
    }
    return true;
}

/// A skip completes the slices still to come; once that leaves no first-time slice to play, the first-time part is
/// over, as it is at the end of its last slice.
Value completedSlices(Call& call) {
    keep(call, "completed_slices");
    for (const std::string& type : strings::split(call.text("slice_ids"), ",", strings::EmptyParts::Skip))
        complete(call, Value(type).integer());
    if (firstTimeDone(noteOf(call)))
        noteOf(call).set("fte", 0);
    return Value::map();
}

/// The free help comes once, from the step of the allies' lesson that gives it, and only for a job of the player's
/// own that runs; a player who could ask at will would cut any job short as often as they liked. Any other slice or
/// step is a developer tool's, answered only where the kingdom answers those.
Value freeAllianceHelp(Call& call) {
    keep(call, "free_alliance_help");
    const bool lesson = call.integer("slice_id") == kAlliesHelpSlice && call.integer("step_id") == kFreeHelpStep;
    if (!lesson) {
        requireDeveloperRequests(call);
        Alliances::giveFreeHelp(call, call.integer("help_type"), call.text("item_id"));
        return Value::map();
    }
    Value note = noteOf(call);
    Value granted = note["granted"].isTable() ? note["granted"] : Value::map();
    const std::string key = std::to_string(kAlliesHelpSlice);
    // A lesson played again, or a job that has ended meanwhile, gets nothing, and the lesson goes on all the same.
    if (granted[key].truthy() || !Alliances::giveFreeHelp(call, call.integer("help_type"), call.text("item_id")))
        return Value::map();
    granted.set(key, true);
    note.set("granted", granted);
    return Value::map();
}

Value sessionData(Call& call) {
    keep(call, "get_session_data");
    // Without the tutorial, as in the tests' sandbox, nothing interrupts what the player does.
    if (!call.kingdom.settings().firstTimeTutorial)
        return {{"slices", Value::list()}};
    const int category = call.integer("category", 0);
    if (category == 1)
        return {{"slices", firstTimeSlices()}};
    if (category == 2)
        return {{"slices", contextualSlices(call)}};
    Value all = firstTimeSlices();
    for (const Value& slice : contextualSlices(call).items())
        all.push(slice);
    return {{"slices", all}};
}

/// The sequences a developer may pick.
Value sequencesDebug(Call&) {
    return Value::list({{{"sequence_id", kSequenceId},
                         {"valid", 1},
                         {"author", "sandbox"},
                         {"description", "The sample first-time tutorial"},
                         {"slices", "101,102,103,104"},
                         {"arrow", "tut_arrow"},
                         {"arrow_col", 0},
                         {"arrow_glow", 0}}});
}

/// The client's log of actions, kept with the player.
Value logActions(Call& call) {
    Value notes = call.player.notes();
    Value logs = notes["action_logs"].isTable() ? notes["action_logs"] : Value::list();
    logs.push(Value{{"type", call.integer("type", 0)}, {"json_data", call.params["json_data"]}, {"time", call.now}});
    Value kept = Value::list();
    const std::size_t skip = logs.size() > kKeptActionLogs ? logs.size() - kKeptActionLogs : 0;
    for (std::size_t index = skip; index < logs.size(); ++index)
        kept.push(logs.at(index));
    notes.set("action_logs", kept);
    return Value::map();
}

} // namespace

void addTutorialRules(Rules& rules) {
    rules.onNewPlayer.push_back(startTutorial);
    rules.onLogin.push_back(addTutorialToLogin);
    rules.actions["tutorial/start_slice"] = startSlice;
    rules.actions["tutorial/start_slice_debug"] = developerOnly(startSlice);
    for (const std::string action : {"set_step_index", "completed_script_step", "completed_tutorial", "skip_slice"})
        rules.actions["tutorial/" + action] = report(action);
    rules.actions["tutorial/completed_step"] = completedStep;
    rules.actions["tutorial/completed_slice"] = completedSlice;
    rules.actions["tutorial/completed_slice_by_type"] =
        report("completed_slice_by_type", [](Call& call) { complete(call, call.integer("slice_type")); });
    rules.actions["tutorial/completed_fte"] = report("completed_fte", [](Call& call) { noteOf(call).set("fte", 0); });
    rules.actions["tutorial/completed_slices"] = completedSlices;
    rules.actions["tutorial/free_alliance_help"] = freeAllianceHelp;
    rules.actions["tutorial/get_session_data"] = sessionData;
    rules.actions["tutorial/get_sequences_debug"] = developerOnly(sequencesDebug);
    rules.actions["user/log_actions"] = logActions;
}

} // namespace veldrane::sandbox
