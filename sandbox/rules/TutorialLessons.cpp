// The lessons of the first-time part, of the city and of the world map.

#include "base/Strings.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/TutorialSteps.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::sandbox::tutorial {

Value step(int id, int number, const char* document, const char* header, const char* text, const char* action,
           const char* params) {
    Value record{{"step_id", id},      {"step_num", number},  {"rml_template", document}, {"popup_header", header},
                 {"popup_text", text}, {"popup_pos", "8,45"}, {"popup_dimm", "84,0"}};
    if (action)
        record.set("action_name", action);
    if (params)
        record.set("action_params", params);
    return record;
}

Value heldUntilStarted(int id) {
    return step(id, 0, "", "", "", "prepopulatePairs");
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

namespace {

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

/// A camera step ends as the camera comes to its plot, and the box shown meanwhile would stand over whatever the
/// camera passes: the camera goes first without a box, and the box on what it shows follows, standing until the
/// player's tap.
void cameraThenBox(Value& steps, int cameraStepId, const char* action, const std::string& params, int boxStepId,
                   const char* header, const char* text, const char* popupPos = "8,12") {
    steps.push(step(cameraStepId, static_cast<int>(steps.size()) + 1, "", "", "", action, params.c_str()));
    Value box = step(boxStepId, static_cast<int>(steps.size()) + 1, "FTE_box.rml", header, text);
    box.set("popup_pos", popupPos);
    box.set("full_screen_clickable", 1);
    steps.push(box);
}

/// The farm's own steps: the camera comes to the farm, whose box then tells what it is for, and the food it makes
/// shows in the resource bar.
Value farmSteps(int cameraStepId, int farmStepId, int barStepId) {
    Value steps = Value::list();
    cameraThenBox(steps, cameraStepId, "highlightBuildingByUID", "building_c_rural_farm", farmStepId,
                  "tutorial_farm_title", "tutorial_farm_text", "8,66");
    Value atBar = step(barStepId, static_cast<int>(steps.size()) + 1, "FTE_box.rml", "tutorial_farm_food_title",
                       "tutorial_farm_food_text", "highlightItem", "city_resource_bar,2");
    atBar.set("popup_pos", "8,66");
    steps.push(atBar);
    return steps;
}

/// Once the builders have had their lesson, the farm flickers until the player taps it: the camera comes to it, the
/// food it makes shows in the resource bar, the quests button in the bottom bar waits for the player's tap, and the
/// quests page that it opens waits for a tap on its daily tab. The box on the quests button is the tutorial's view
/// popup, which frames its target itself and takes the tap for it. Since it ends on the daily quests, it comes only
/// while their schedule is open. A player who has opened the quests page alone knows the way there, and has the
/// farm's own steps only (below).
Value farmLesson() {
    Value steps = farmSteps(2107, 2101, 2102);
    Value atButton =
        step(2103, static_cast<int>(steps.size()) + 1, "v_tutorial_popup_top_left.rml",
             "tutorial_farm_open_quests_title", "tutorial_farm_open_quests_text", "waitForBotBarClick", "nav_quests");
    atButton.set("popup_pos", "8,20");
    // The view popup lies over the whole screen: any tap on it is the tap on the button.
    atButton.set("full_screen_clickable", 1);
    Value atTab = step(2104, static_cast<int>(steps.size()) + 2, "FTE_box.rml", "tutorial_farm_quests_title",
                       "tutorial_farm_quests_text", "waitForUIClick", "daily_tab");
    atTab.set("popup_pos", "8,62");
    steps.push(atButton);
    steps.push(atTab);
    return {{"slice_id", 203},
            {"slice_type", 12},
            {"name", "The farm"},
            {"numSteps", static_cast<int>(steps.size())},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and (tutorialCompleted(10) or tutorialCompleted({})) and not "
                                  "tutorialCompleted(12) and not tutorialCompleted({}) and not tutorialCompleted({})",
                                  kIdleBuildersUntimedType, kFarmFoodType, kQuestsSeen)},
              {"uids", {{"schedule_daily", 1}}}}},
            {"highlight", {{"BuildingUIDS", "building_c_rural_farm"}}},
            {"steps", steps}};
}

/// The farm's lesson for a player who has found the quests page alone: the farm and its food, and nothing on the way
/// to the quests. It stands for the farm's lesson, and either one leaves the other out.
Value farmFoodLesson() {
    return {{"slice_id", kFarmFoodSlice},
            {"slice_type", kFarmFoodType},
            {"name", "The farm's food"},
            {"numSteps", 3},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and (tutorialCompleted(10) or tutorialCompleted({})) and not "
                                  "tutorialCompleted(12) and not tutorialCompleted({}) and tutorialCompleted({})",
                                  kIdleBuildersUntimedType, kFarmFoodType, kQuestsSeen)}}},
            {"highlight", {{"BuildingUIDS", "building_c_rural_farm"}}},
            {"steps", farmSteps(2108, 2105, 2106)}};
}

/// From the stronghold's page the player starts its upgrade, whose pages then close, and, unless another lesson has
/// shown it, is shown the builders' timer in the city, which the step waits on until the player taps it or the work is
/// done.
Value upgradeAtWork(bool withTimer) {
    Value upgrade = step(2005, 3, "FTE_box.rml", "tutorial_upgrade_open_title", "tutorial_upgrade_open_text",
                         "waitForUIClick", "upgrade_btn");
    Value start = step(2006, 4, "FTE_box.rml", "tutorial_upgrade_start_title", "tutorial_upgrade_start_text",
                       "waitForUIClick", "build_btn upgrade_btn");
    Value timer =
        step(2007, 5, "FTE_box.rml", "tutorial_upgrade_timer_title", "tutorial_upgrade_timer_text", "waitForBuilding");
    upgrade.set("popup_pos", "8,20");
    start.set("popup_pos", "8,20");
    timer.set("popup_pos", "8,62");
    return withTimer ? Value::list({upgrade, start, timer}) : Value::list({upgrade, start});
}

} // namespace

bool hasBuilt(Call& call) {
    return ProfileStats::count(call.kingdom, call.player.id(), "buildings_built") > 0;
}

namespace {

/// Whether the player's army or hero has ever struck a creature of the map.
bool hasHunted(Call& call) {
    return ProfileStats::count(call.kingdom, call.player.id(), "monsters_hunted") > 0 ||
           ProfileStats::count(call.kingdom, call.player.id(), "monsters_killed") > 0;
}

/// A ruin beside the player's city that no one holds, which its popup offers to scout, as the world map's lesson names
/// a place: province, chunk and tile. The ruin the player holds from the start has nothing to scout. Without such a
/// ruin, the lesson looks for the nearest ruin that the map shows.
std::string ruinToScoutTarget(Call& call) {
    const Value placed = call.kingdom.record("ruins", std::to_string(call.player.id()))["tiles"];
    for (const Value& key : placed.items()) {
        const Value tile = call.kingdom.record("tile", key.text());
        if (!tile.isPresent() || tile["user_id"].integer() > 0)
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

/// After the story of the first raid, the advisor has a word, and the camera shows the city's room to grow, a free
/// plot, then the city's wall, then a plot that waits to be unlocked, where it waits for the player's tap, and goes
/// over the wall to the world map, to a ruin beside the city that no one holds; a tap on the ruin opens it, with its
/// scouts, and ends the lesson.
Value beyondTheWalls(Call& call) {
    Value advisor = step(2200, 1, "FTE_ilvara_show.rml", "tutorial_advisor_ilvara", "tutorial_beyond_walls_text");
    advisor.set("overlay_amount", 120);
    Value steps = Value::list({advisor});
    cameraThenBox(steps, 2206, "highlightBuildingAutoSlot", "urban,1", 2201, "tutorial_plots_title",
                  "tutorial_plots_text");
    if (const std::optional<int> wall = slotOf(call, "building_u_wall"))
        cameraThenBox(steps, 2207, "highlightBuilding", fmt::format("{},1", *wall), 2205, "tutorial_wall_title",
                      "tutorial_wall_text");
    // The box asks for a tap on the locked plot, so the step waits for it: the tap opens the plot's page, which says
    // what unlocking it takes, and the lesson goes on over the wall once the player has closed that page.
    Value lockedPlot = step(2202, static_cast<int>(steps.size()) + 1, "FTE_box.rml", "tutorial_locked_plot_title",
                            "tutorial_locked_plot_text", "SliceScript", "waitForUnlockablePlotClickAuto[\"urban\"]");
    if (hasUnlockablePlot(call, "urban"))
        steps.push(lockedPlot);
    Value atRuin = step(2203, static_cast<int>(steps.size()) + 1, "FTE_box.rml", "tutorial_ruins_title",
                        "tutorial_ruins_text", "WorldSceneClick", ruinToScoutTarget(call).c_str());
    for (Value* shown : {&lockedPlot, &atRuin})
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
/// tab without shading the mail, so that the player reads the list beside it. A player who has opened the mail by then
/// has found the way and has no such lesson.
Value mailLesson() {
    Value atReports =
        step(2302, 2, "FTE_box.rml", "tutorial_mail_title", "tutorial_mail_text", "waitForUIClick", "reports");
    atReports.set("popup_pos", "8,40");
    atReports.set("no_tint", 1);
    return {{"slice_id", 205},
            {"slice_type", 14},
            {"name", "The mail"},
            {"numSteps", 2},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and tutorialCompleted(13) and not tutorialCompleted(14) and not "
                                  "tutorialCompleted({})",
                                  kMailSeen)}}},
            {"highlight", {{"RmlID", "nav_mail"}, {"hasHand", true}, {"handLocation", "top"}}},
            {"steps", Value::list({step(2301, 1, "", "", "", "autoClick", "nav_mail"), atReports})}};
}

/// On the world map after the mail's lesson: the hunting grounds, a realm of the lesson's own where the finder turns
/// up a beast for the player to hunt, and then the real map again. A player who has hunted a beast already, by army or
/// hero, slain or not, or in the tour's lesson on the world map, is told so and spared a second hunt: the sequence
/// learns it from its argument.
///
/// It comes as the map's bar opens, the map's own arrival. A player who has found the mail alone is on the map already
/// when the walls' lesson ends there, on the ruin, whose page is then the last to have opened: the same lesson also
/// starts at a check of the triggers on the map once it is clear of pages again, as the map that a lesson led to
/// checks them every few seconds. Either one is the lesson, and its completion leaves the other out.
///
/// A player who plays the tour's hunt after the session's lessons were served learns it in that session: the hunt is
/// then held back by the player's gate, and the card alone comes in its place (below).
Value finderLesson(Call& call, bool onClearMap) {
    const bool hunted = hasHunted(call) || taught(call, kBeastHunt);
    const std::string script = hunted ? "tile_finder[true]" : "tile_finder[false]";
    std::string after = fmt::format("tutorialCompleted(13) and (tutorialCompleted(14) or tutorialCompleted({})) and "
                                    "not tutorialCompleted(16) and not tutorialCompleted({})",
                                    kMailSeen, kFinderHuntedType);
    if (!hunted)
        after += fmt::format(" and not isGameFeatureActive('{}')", kBeastHuntTaughtGate);
    // The map's own bar opens as the map does, where a check of the triggers at the scene's start would be held by the
    // documents that load with it.
    const Value trigger = onClearMap ? Value{{"lua", "scene == 'Field' and " + after}}
                                     : Value{{"rml", "world_scene_hud.rml"}, {"lua", after}};
    return {{"slice_id", onClearMap ? kFinderOnClearMapSlice : 207},
            {"slice_type", 16},
            {"name", "Hunting grounds"},
            {"numSteps", 1},
            {"trigger", trigger},
            {"steps", Value::list({step(onClearMap ? 2502 : 2501, 1, "", "", "", "SliceScript", script.c_str())})}};
}

/// The hunting grounds' card for a player who has played the tour's hunt in the session that holds the hunt: it comes
/// as the hunt would, as the map's bar opens or at a check of the triggers on a map clear of pages.
Value finderHuntedLesson(bool onClearMap) {
    const std::string when =
        fmt::format("tutorialCompleted(13) and (tutorialCompleted(14) or tutorialCompleted({})) and "
                    "not tutorialCompleted(16) and not tutorialCompleted({}) and "
                    "isGameFeatureActive('{}')",
                    kMailSeen, kFinderHuntedType, kBeastHuntTaughtGate);
    const Value trigger = onClearMap ? Value{{"lua", "scene == 'Field' and " + when}}
                                     : Value{{"rml", "world_scene_hud.rml"}, {"lua", when}};
    return {
        {"slice_id", onClearMap ? kFinderHuntedSlice : kFinderHuntedOnMapSlice},
        {"slice_type", kFinderHuntedType},
        {"name", "Hunting grounds"},
        {"numSteps", 1},
        {"trigger", trigger},
        {"steps", Value::list({step(onClearMap ? 2503 : 2504, 1, "", "", "", "SliceScript", "tile_finder[true]")})}};
}

/// Out on the real map once the hunting grounds are behind (on the map that they leave, or at the next visit, as the
/// check of the triggers falls), the camera comes to the player's own city and waits for the player's tap on it, then
/// goes on to the wolf nearest to it, a beast of the realm's own, and the lesson ends on the player's tap on the wolf.
/// A player who has hunted a beast already knows what hunting takes, and has heard so from the hunting grounds: the
/// lesson ends on the city for them. One who hunts in the tour after the session's lessons were served has the lesson
/// of the city alone by the player's gate, in a slice of its own. A player whose city has no place on the map has no
/// such lesson.
Value homeOnTheMap(const WorldLayout::Place& home, bool withWolf, int sliceId, const std::string& gate) {
    const std::string target = fmt::format("{}:{}:{},Field", home.province, home.chunk, home.tile);
    Value atHome =
        step(2901, 1, "FTE_box.rml", "tutorial_home_title", "tutorial_home_text", "waitForSceneClick", target.c_str());
    atHome.set("popup_pos", "8,12");
    Value steps = Value::list({atHome});
    if (withWolf) {
        Value atWolf = step(2902, 2, "FTE_box.rml", "tutorial_wolf_title", "tutorial_wolf_text", "WorldSceneClick",
                            "creature,wmo_wolf,,1");
        atWolf.set("popup_pos", "8,12");
        steps.push(atWolf);
    }
    return {{"slice_id", sliceId},
            {"slice_type", 20},
            {"name", "Home on the map"},
            {"numSteps", static_cast<int>(steps.size())},
            {"trigger",
             {{"rml", "world_scene_hud.rml"},
              {"lua", fmt::format("(tutorialCompleted(16) or tutorialCompleted({})) and not tutorialCompleted(20){}",
                                  kFinderHuntedType, gate)}}},
            {"steps", steps}};
}

Value homeOnTheMapLessons(Call& call, const WorldLayout::Place& home) {
    if (hasHunted(call) || taught(call, kBeastHunt))
        return Value::list({homeOnTheMap(home, false, kHomeOnTheMapSlice, "")});
    const std::string taughtNow = fmt::format("isGameFeatureActive('{}')", kBeastHuntTaughtGate);
    return Value::list({homeOnTheMap(home, true, kHomeOnTheMapSlice, fmt::format(" and not {}", taughtNow)),
                        homeOnTheMap(home, false, kHomeOnTheMapHuntedSlice, fmt::format(" and {}", taughtNow))});
}

/// The first time a new building's page opens once the first-time part is behind, played or skipped, the page waits
/// for the tap on Build, and the builders' timer follows (below) for a player whom no other lesson has shown it. Its
/// Build would only open the builders' queue while every builder is at work: the kingdom then refuses the lesson's
/// start, and the lesson comes again the next session. A player who has built already knows the way, and has no such
/// lesson; the kingdom refuses its start as well, once the player has built in the session that it was served in.
Value newBuildingLesson(Call& call) {
    Value build = step(2801, 1, "FTE_box.rml", "tutorial_new_building_title", "tutorial_new_building_text",
                       "waitForUIClickArgs", "upgrade_btn");
    build.set("popup_pos", "8,20");
    Value lesson{
        {"slice_id", kNewBuildingSlice},
        {"slice_type", 19},
        {"name", "A new building"},
        {"numSteps", 2},
        {"trigger",
         {{"rml", "build_new_building_page.rml"}, {"lua", "tutorialCompleted(4) and not tutorialCompleted(19)"}}},
        {"steps", Value::list({heldUntilStarted(2800), build})}};
    if (!taught(call, kBuildersTimer))
        lesson.set("next_slice_id", kNewBuildingTimerSlice);
    return lesson;
}

/// After the tap on Build, the builders' timer waits for a tap that hurries them, or for the work's end, and the lesson
/// ends once the city shows the building standing. It follows the new building's lesson, which names it as the slice
/// to come, only while no other lesson has shown the player that timer: the kingdom leaves it out once one has, and
/// within the session the lessons that show it hold it back; the kingdom also refuses its start once the timer has
/// been taught, or while no new building is being raised, so its box waits for the kingdom's word.
Value newBuildingTimerLesson() {
    Value timer = step(2802, 1, "FTE_box.rml", "tutorial_new_building_timer_title", "tutorial_new_building_timer_text",
                       "waitForBuildingAutoSlot");
    Value standing = step(2803, 2, "FTE_box.rml", "tutorial_new_building_done_title", "tutorial_new_building_done_text",
                          "waitForBuildingSynchronized");
    for (Value* shown : {&timer, &standing})
        shown->set("popup_pos", "8,62");
    return {
        {"slice_id", kNewBuildingTimerSlice},
        {"slice_type", kNewBuildingTimerType},
        {"name", "The new building's timer"},
        {"numSteps", 3},
        // Held back where another lesson has shown the timer since the session began, which the kingdom's gate
        // tells as soon as it has heard.
        {"trigger",
         {{"lua", fmt::format("scene == 'City' and tutorialSliceCompleted(210) and not tutorialCompleted({}) and not "
                              "isGameFeatureActive('{}')",
                              kNewBuildingTimerType, kBuildersTimerTaughtGate)}}},
        {"steps", Value::list({heldUntilStarted(2804), timer, standing})}};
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

/// Once the quest bar's lesson is behind a player who has joined an alliance, the first upgrade page that opens leads
/// to the allies' help: a box waits on the upgrade's own button, a card tells that allies can cut the work short, a box
/// waits on the help button of the job's timer, and a card tells that the realm gives the first help, which comes as
/// the lesson ends. Its upgrade would only open the builders' queue while every builder is at work: the kingdom then
/// refuses the lesson's start, and the lesson comes again the next session.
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
            {"numSteps", 6},
            // Help is asked of allies, so the lesson waits for a player who holds a rank in an alliance.
            {"trigger",
             {{"rml", "build_upgrade_page.rml"},
              {"lua", "tutorialSliceCompleted(214) and not tutorialCompleted(29)"},
              {"uids", {{"alliance_rank_1", 1}}}}},
            {"steps", Value::list({heldUntilStarted(3800), start, ask, atHelp, first, give})}};
}

} // namespace

/// The plot where the realm's masons began the player's farm, once they have.
std::optional<int> masonsPlot(Call& call) {
    const Value plot = noteOf(call)["masons_plot"];
    return plot.isPresent() ? std::optional<int>(plot.integer()) : std::nullopt;
}

namespace {

/// After the head start in the running event, back in the city: a card tells that the realm's masons have begun a farm
/// for the player, which the kingdom starts as the lesson does. Served until the masons have come and their work is
/// over; a start that cannot begin the farm (no free field, the builders at work) is refused, and the lesson comes
/// again the next session. The farm's timer follows (below) for a player whom no other lesson has shown the builders'
/// timer.
Value masonsLesson(Call& call) {
    Value gift =
        step(4001, 1, "FTE_welcome.rml", "tutorial_masons_title", "tutorial_masons_text", "prepopulateBuildings");
    Value lesson{
        {"slice_id", kMasonsSlice},
        {"slice_type", 31},
        {"name", "The masons' gift"},
        {"numSteps", 2},
        {"repeatable", true},
        {"trigger", {{"lua", "scene == 'City' and tutorialSliceCompleted(217) and not tutorialCompleted(31)"}}},
        {"steps", Value::list({heldUntilStarted(4000), gift})}};
    if (!taught(call, kBuildersTimer))
        lesson.set("next_slice_id", kMasonsTimerSlice);
    return lesson;
}

/// After the masons' card, a box waits on their farm's own speed-up in the timer bar, named by the farm's uid, until
/// the player taps it or the masons are done. It follows the masons' card only while no other lesson has shown the
/// player the builders' timer, as the new building's timer does, and the kingdom refuses its start once the masons'
/// work is over, so its box waits for the kingdom's word.
Value masonsTimerLesson() {
    const std::string speedUp = fmt::format("GetSpeedUpButtonId('{}', 'building')", kMasonsBuilding);
    Value hurry = step(4002, 1, "FTE_box.rml", "tutorial_masons_timer_title", "tutorial_masons_timer_text",
                       "waitForTimerUIClick", speedUp.c_str());
    hurry.set("popup_pos", "8,40");
    hurry.set("arrow_pos", "58,14");
    hurry.set("arrow_dimm", "10,0");
    return {
        {"slice_id", kMasonsTimerSlice},
        {"slice_type", kMasonsTimerType},
        {"name", "Hurry the masons"},
        {"numSteps", 2},
        // Held back as the new building's timer is.
        {"trigger",
         {{"lua", fmt::format("scene == 'City' and tutorialSliceCompleted(222) and not tutorialCompleted({}) and not "
                              "isGameFeatureActive('{}')",
                              kMasonsTimerType, kBuildersTimerTaughtGate)}}},
        {"steps", Value::list({heldUntilStarted(4003), hurry})}};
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

/// The lesson for idle builders: an offer, the way to the stronghold's next level and its upgrade, and the builders'
/// timer, which the player has learnt once another lesson has shown it. It waits out the first-time part, whose own
/// guides lead the player meanwhile, and is not offered once the stronghold has reached its second level without it:
/// the lesson's Upgrade would then lead past that level, whose next may well be out of reach. While every builder is
/// at work the kingdom refuses its start.
Value idleBuildersLesson(int sliceId, int type, bool withTimer, std::string_view heldBack) {
    Value steps = Value::list({heldUntilStarted(2000),
                               step(2001, 1, "FTE_contextual_start.rml", "tutorial_idle_title", "tutorial_idle_text"),
                               guidedUpgrade()});
    for (const Value& atWork : upgradeAtWork(withTimer).items())
        steps.push(atWork);
    return {{"slice_id", sliceId},
            {"slice_type", type},
            {"name", "Idle builders"},
            {"numSteps", static_cast<int>(steps.size())},
            {"skippable", true},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and idleTimeElapse >= 60 and not tutorialCompleted(10) and not "
                                  "tutorialCompleted({}) and not isActiveFTE() and not tutorialCompleted(11){}",
                                  kIdleBuildersUntimedType, heldBack)}}},
            {"steps", steps}};
}

/// A player whom no lesson has shown the builders' timer yet has it at the end of the lesson for idle builders, unless
/// the new building's or the masons' timer shows it first in the same session: then the lesson comes as one without
/// the timer, of a type of its own, which counts as the lesson for idle builders wherever a lesson asks after it.
Value idleBuildersLessons(Call& call) {
    // Its upgrade leads to the stronghold's second level; past that, the next level may wait on others, and the
    // lesson would point at a grey Upgrade. The lesson of the second level may not have run to its end, so the
    // stronghold's own level decides.
    if (strongholdLevel(call, call.player) >= 2)
        return Value::list();
    if (taught(call, kBuildersTimer))
        return Value::list({idleBuildersLesson(kIdleBuildersSlice, 10, false, "")});
    const std::string shown = fmt::format("isGameFeatureActive('{}')", kBuildersTimerTaughtGate);
    return Value::list({idleBuildersLesson(kIdleBuildersSlice, 10, true, fmt::format(" and not {}", shown)),
                        idleBuildersLesson(kIdleBuildersUntimedSlice, kIdleBuildersUntimedType, false,
                                           fmt::format(" and {}", shown))});
}

} // namespace

/// The slices that start from what the player does, after the first-time part.
Value contextualSlices(Call& call) {
    Value slices = Value::list({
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
        farmFoodLesson(),
        beyondTheWalls(call),
        mailLesson(),
        dungeonLesson(),
        finderLesson(call, false),
        finderLesson(call, true),
        trainingLesson(),
        itemsLesson(call),
        eventsLesson(),
        allianceLesson(),
        questBarLesson(),
        craftingLesson(),
        eventSignLesson(),
        alliesHelpLesson(),
        cavesLesson(call),
        heroSkillsLesson(),
        strongholdLesson(),
        eventsListSeen(),
        mailSeen(),
        questsSeen(),
    });
    for (const Value& idle : idleBuildersLessons(call).items())
        slices.push(idle);
    if (!hasHunted(call) && !taught(call, kBeastHunt)) {
        slices.push(finderHuntedLesson(false));
        slices.push(finderHuntedLesson(true));
    }
    if (!hasBuilt(call)) {
        slices.push(newBuildingLesson(call));
        if (!taught(call, kBuildersTimer))
            slices.push(newBuildingTimerLesson());
    }
    if (const std::optional<WorldLayout::Place> home = WorldLayout::cityPlace(call))
        for (const Value& lesson : homeOnTheMapLessons(call, *home).items())
            slices.push(lesson);
    if (const std::optional<Value> headStart = eventPointsLesson(call))
        slices.push(*headStart);
    if (const std::optional<int> plot = masonsPlot(call); !plot || isUnderConstruction(call, *plot)) {
        slices.push(masonsLesson(call));
        if (!taught(call, kBuildersTimer))
            slices.push(masonsTimerLesson());
    }
    return slices;
}

} // namespace veldrane::sandbox::tutorial
