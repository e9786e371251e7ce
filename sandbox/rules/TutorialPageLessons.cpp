// The lessons that start on the game's pages: the barracks, the items, the events, the alliance, the forge, the hero,
// the prize caves and the dungeon.

#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/TutorialSteps.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane::sandbox::tutorial {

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

/// The first time the barracks' page opens on a barracks that stands: a card tells of the swordsmen that the kingdom
/// sends as the lesson starts, the slider moves to half of what the barracks may train at once, the player trains
/// them, goes back to the city, where the batch's timer in the bar opens the speed-ups that cut the training short,
/// and a last box over them frames the Use of the training's speed-up. The lesson ends on the player's tap there,
/// which uses it, and opens nothing over the speed-ups.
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
    // Over the speed-ups that the timer's tap opens, the box frames the Use of the training's own speed-up, which the
    // kingdom makes sure the player holds, and the player's tap on it uses it.
    const std::string use = fmt::format("use_btn_{}", kTrainingSpeedUp);
    Value speedUps = step(2607, 6, "FTE_box.rml", "tutorial_train_title", "tutorial_train_speedups_text",
                          "waitForUIClick", use.c_str());
    for (Value* shown : {&slide, &train, &back})
        shown->set("popup_pos", "8,12");
    hurry.set("popup_pos", "8,40");
    // Below the list of speed-ups, clear of their Use.
    speedUps.set("popup_pos", "8,66");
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
            {"steps", Value::list({gift, slide, train, back, hurry, speedUps})}};
}

/// The first time the items page opens, a card tells of a gift of speed-ups, which the player has once it is closed;
/// the lesson then points at the tab of the items that the player owns and at its speed-ups, frames the gift's row
/// among them, and points at the way back in the top bar, and ends on the tap that goes back. A player whom the
/// barracks' lesson has led back by that arrow already is not shown it again: the lesson ends on the gift's row.
Value itemsLesson(Call& call) {
    Value gift =
        step(2700, 1, "FTE_welcome.rml", "tutorial_items_gift_title", "tutorial_items_gift_text", "prepopulateItems");
    Value atTab =
        step(2701, 2, "FTE_box.rml", "tutorial_items_title", "tutorial_items_text", "waitForUIClick", "my_items_tab");
    // The box points at where the gift lies: it waits until the player holds as many speed-ups as the gift brings.
    atTab.set("requirements", grantOf(kItemsSlice).items);
    // The owned items open on their general ones; the gift lies among the speed-ups.
    Value atSpeedUps = step(2703, 3, "FTE_box.rml", "tutorial_items_title", "tutorial_items_speedups_text",
                            "waitForUIClick", "speed_up_tab");
    // The list comes down to the gift's row, which the box frames for a few seconds.
    Value atGift = step(2704, 4, "FTE_box.rml", "tutorial_items_gift_title", "tutorial_items_gift_row_text",
                        "highlightItem", "item_row_pi_speedup_60m,4");
    Value atBack = step(2702, 5, "FTE_box.rml", "tutorial_items_back_title", "tutorial_items_back_text",
                        "waitForTopBarClick", "nav_back_btn");
    for (Value* shown : {&atTab, &atSpeedUps, &atBack})
        shown->set("popup_pos", "8,40");
    // Over the top of the list, clear of the row that the list brings to its top.
    atGift.set("popup_pos", "8,62");
    Value steps = Value::list({gift, atTab, atSpeedUps, atGift});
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
/// has already shown the sign, or who has found the list by the sign alone, has nothing left to learn here, and has no
/// such lesson.
Value eventsLesson() {
    Value atSign = step(3001, 1, "FTE_box.rml", "tutorial_events_title", "tutorial_events_text", "waitForOverlayClick",
                        "gameevent_hud_btn");
    atSign.set("popup_pos", "8,40");
    return {{"slice_id", 212},
            {"slice_type", 21},
            {"name", "The events"},
            {"numSteps", 1},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and tutorialCompleted(18) and not tutorialCompleted(21) and not "
                                  "tutorialCompleted(25) and not tutorialCompleted({})",
                                  kEventsListSeen)}}},
            {"steps", Value::list({atSign})}};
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

/// The first time the forge's crafting page opens, a card lists the iron that makes the first blade, a picture for
/// each of its four pieces, and a box waits for the tap on the first of those materials among the player's own.
Value craftingLesson() {
    Value materials = step(3301, 1, "FTE_crafting.rml", "tutorial_craft_title", "tutorial_craft_text",
                           "prepopulateItems", "mat_iron3,mat_iron3,mat_iron4,mat_iron4");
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
/// what the sign leads to. A player who has learnt the sign from the events' lesson after the items' one, or who has
/// opened the list already, has no such card: it would stop them, long after, to point at what they have tapped
/// already.
Value eventSignLesson() {
    return {{"slice_id", 216},
            {"slice_type", 25},
            {"name", "The events' sign"},
            {"numSteps", 1},
            {"trigger",
             {{"lua", fmt::format("scene == 'City' and tutorialSliceCompleted(215) and not tutorialCompleted(25) and "
                                  "not tutorialCompleted(21) and not tutorialCompleted({})",
                                  kEventsListSeen)}}},
            {"highlight", {{"RmlImageID", "gameevent_hud_icon"}, {"hasHand", true}}},
            {"steps",
             Value::list({step(3401, 1, "FTE_welcome.rml", "tutorial_event_sign_title", "tutorial_event_sign_text")})}};
}

/// The first time the events' list opens after the crafting lesson and a lesson on the events' sign (its card, or the
/// events' lesson that stands for it, or the list found without either), the kingdom gives the player a head start in
/// the running solo event as the lesson starts; the lesson waits for it, and then for the tap on that event's row,
/// whose points page shows the head start, under a word on the tiers. A start that fails ends the lesson without the
/// head start, and the lesson comes again the next time the list opens. Without a running solo event there is no such
/// lesson.
///
/// The client keeps the lesson for the whole session, while each round of the event runs for only a few hours: the
/// lesson names the row of the solo event under way, which the list gives to whichever round runs when it opens, and
/// the head start goes to that round.
std::optional<Value> eventPointsLesson(Call& call) {
    if (!runningSoloEvent(call))
        return std::nullopt;
    Value atRow = step(3502, 2, "FTE_box.rml", "tutorial_event_points_title", "tutorial_event_points_text",
                       "waitForUIClick", kRunningSoloEventRow);
    atRow.set("popup_pos", "8,62");
    // Over the points page, a word on the tiers, which a tap anywhere puts away.
    Value atTiers = step(3503, 3, "FTE_box.rml", "tutorial_event_points_title", "tutorial_event_tiers_text");
    atTiers.set("popup_pos", "8,62");
    atTiers.set("full_screen_clickable", 1);
    return Value{
        {"slice_id", kEventPointsSlice},
        {"slice_type", 26},
        {"name", "A head start"},
        {"numSteps", 3},
        {"repeatable", true},
        {"trigger",
         {{"rml", "gameeventsv2_option_popup.rml"},
          {"lua", fmt::format("tutorialSliceCompleted(215) and (tutorialSliceCompleted(216) or tutorialCompleted(21) "
                              "or tutorialCompleted({})) and not tutorialCompleted(26)",
                              kEventsListSeen)}}},
        {"steps", Value::list({step(3501, 1, "", "", "", "prepopulateEventPoints"), atRow, atTiers})}};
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

namespace {

/// A page that the player has opened by their own way needs no lesson on the way there: the first time it opens while
/// no lesson runs, a slice marks it seen, and the lessons that point at its sign ask after it. Its one step shows
/// nothing and ends as soon as the kingdom has taken the slice's start, so the client reports the slice played. The
/// player sees nothing of it.
Value pageSeen(int sliceId, int type, const char* name, const char* document, const std::string& unless) {
    return {{"slice_id", sliceId},
            {"slice_type", type},
            {"name", name},
            {"numSteps", 1},
            {"trigger", {{"rml", document}, {"lua", fmt::format("not tutorialCompleted({}) {}", type, unless)}}},
            {"steps", Value::list({heldUntilStarted(sliceId * 10)})}};
}

} // namespace

/// The events' list, once the player has opened it; the lessons on its sign are then behind them or have no more to
/// tell.
Value eventsListSeen() {
    return pageSeen(218, kEventsListSeen, "The events' list seen", "gameeventsv2_option_popup.rml",
                    "and not tutorialCompleted(21) and not tutorialCompleted(25)");
}

/// The mail, once the player has opened it before its lesson.
Value mailSeen() {
    return pageSeen(219, kMailSeen, "The mail seen", "mail_home.rml", "and not tutorialCompleted(14)");
}

/// The quests page, once the player has opened it before the farm's lesson, which would point the way there.
Value questsSeen() {
    return pageSeen(228, kQuestsSeen, "The quests seen", "quests_root.rml",
                    fmt::format("and not tutorialCompleted(12) and not tutorialCompleted({})", kFarmFoodType));
}

} // namespace veldrane::sandbox::tutorial
