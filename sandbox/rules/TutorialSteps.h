#pragma once

#include "sandbox/game/Rules.h"

#include <optional>

// What the tutorial's rules share between their files: the lessons of the first-time part, the city and the map in
// TutorialLessons.cpp, those of the game's pages in TutorialPageLessons.cpp, and the player's progress through them,
// kept in the player's notes, in TutorialRules.cpp.

namespace veldrane::sandbox::tutorial {

constexpr int kGoldSlice = 103;
constexpr int kEventSlice = 104;
constexpr int kIdleBuildersSlice = 201;
constexpr int kTrainingSlice = 208;
constexpr int kItemsSlice = 209;
constexpr int kNewBuildingSlice = 210;
constexpr int kCraftingSlice = 215;
constexpr int kEventPointsSlice = 217;
constexpr int kAlliesHelpSlice = 220;
/// The step of the allies' lesson at which the realm gives the first help.
constexpr int kFreeHelpStep = 3805;
constexpr int kMasonsSlice = 222;
/// The builders' timer after the new building's Build, and the masons' farm's timer after their card: each follows its
/// lesson only while no lesson has taught that timer.
constexpr int kNewBuildingTimerSlice = 225;
constexpr int kMasonsTimerSlice = 226;
/// The farm's lesson without the way to the quests, for a player who has found the quests page alone.
constexpr int kFarmFoodSlice = 227;
constexpr int kFarmFoodType = 39;
/// The hunting grounds for a player who is on the map already when they may come.
constexpr int kFinderOnClearMapSlice = 229;
constexpr int kNewBuildingTimerType = 35;
constexpr int kMasonsTimerType = 34;
/// The lesson for idle builders without the builders' timer, for a player shown it by another lesson in the same
/// session.
constexpr int kIdleBuildersUntimedSlice = 230;
constexpr int kIdleBuildersUntimedType = 40;
/// The hunting grounds' card for a player who has hunted in the tour since the session's lessons were served: a slice
/// of a type of its own, which counts as the hunting grounds wherever a lesson asks after them.
constexpr int kFinderHuntedSlice = 231;
constexpr int kFinderHuntedOnMapSlice = 232;
constexpr int kFinderHuntedType = 41;
/// The city on the real map, and for a player who has hunted in the tour since the session's lessons were served, the
/// same lesson without the wolf.
constexpr int kHomeOnTheMapSlice = 211;
constexpr int kHomeOnTheMapHuntedSlice = 233;
/// The types that mark a page as opened by the player, whose lessons on the way there then do not come.
constexpr int kEventsListSeen = 36;
constexpr int kMailSeen = 37;
constexpr int kQuestsSeen = 38;
/// The row that the events' list gives the first solo event under way, whichever round it is.
constexpr const char* kRunningSoloEventRow = "running_solo_event_0";
/// The speed-up whose Use the barracks' lesson ends on.
constexpr const char* kTrainingSpeedUp = "pi_train_speedup_10m";
/// What the realm's masons begin for the player as their lesson starts.
constexpr const char* kMasonsBuilding = "building_c_rural_farm";
/// The topics that a step may teach, under which the player's notes keep what the player has learnt.
constexpr const char* kBuildersTimer = "builders_timer";
constexpr const char* kWayBack = "way_back";
/// The hunt of a beast, which the first-time part's lesson on the world map has the player play in its own realm.
constexpr const char* kBeastHunt = "beast_hunt";
/// The player's gate that the kingdom switches on as the player learns the builders' timer, by which the lessons that
/// would show it again hold back within the session that taught it, whichever lesson did. A lesson that the player
/// skipped or declined has taught nothing, and switches nothing on.
constexpr const char* kBuildersTimerTaughtGate = "BuildersTimerTaught";
/// The player's gate that the kingdom switches on as the player plays the tour's hunt, by which the hunting grounds of
/// the same session come as the card that spares a second hunt.
constexpr const char* kBeastHuntTaughtGate = "BeastHuntTaught";

/// The grants of a slice's prepopulating step, and that step: resources, and items by uid.
struct Grant {
    int stepId = 0;
    Value amounts = Value::map();
    Value items = Value::map();
};

/// A step of a lesson as the client reads it.
Value step(int id, int number, const char* document, const char* header, const char* text, const char* action = nullptr,
           const char* params = nullptr);
/// A first step without a box, which holds the lesson until the kingdom has let it start: a lesson whose start the
/// kingdom refuses then ends before it shows anything. Its number puts it before the lesson's own first step.
Value heldUntilStarted(int id);
/// The first-time sequence, and the lessons that start from what the player does after it.
Value firstTimeSlices();
Value contextualSlices(Call& call);
/// The player's tutorial in the player's notes.
Value noteOf(Call& call);
bool taught(Call& call, const char* topic);
Grant grantOf(int sliceId);
std::optional<int> masonsPlot(Call& call);
/// Whether the player has begun a building of their own on a free plot.
bool hasBuilt(Call& call);

// The lessons of the pages.
Value dungeonLesson();
Value trainingLesson();
Value itemsLesson(Call& call);
Value eventsLesson();
Value allianceLesson();
Value craftingLesson();
Value eventSignLesson();
std::optional<Value> eventPointsLesson(Call& call);
Value cavesLesson(Call& call);
Value heroSkillsLesson();
Value eventsListSeen();
Value mailSeen();
Value questsSeen();

} // namespace veldrane::sandbox::tutorial
