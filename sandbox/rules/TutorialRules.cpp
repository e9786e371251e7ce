#include "base/Json.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/TutorialSteps.h"

#include <algorithm>
#include <cstdint>
#include <fmt/core.h>
#include <optional>

namespace veldrane::sandbox {
namespace tutorial {

namespace {

/// The player's tutorial as the server keeps it, in the player's notes: the completed slice types as hexadecimal
/// bytes, whether the first-time part is still on, and the reports so far.
constexpr const char* kNote = "tutorial";
constexpr int kSequenceId = 1;
/// The completed bits of every first-time slice type, 1 to 4.
constexpr const char* kAllFirstTime = "1E";
/// The reports kept per player; the oldest go first.
constexpr std::size_t kKeptReports = 200;
constexpr std::size_t kKeptActionLogs = 20;
/// The swordsmen that the kingdom sends as the barracks' lesson starts.
constexpr double kGiftedSwordsmen = 10;
/// The head start in the running solo event that the events' lesson gives: the first tier's points.
constexpr double kHeadStart = 50;
/// How long the masons take: short enough for the builders' free hurry.
constexpr double kMasonsSeconds = 60;

/// What a step teaches, once the player has played it through: a later lesson leaves out its own step on the same.
struct Lesson {
    const char* topic;
    std::initializer_list<int> stepIds;
    /// The player's gate that tells the lessons of the same session, when they ask.
    const char* gate = nullptr;
};

const Lesson kLessons[] = {
    {kBuildersTimer, {2007, 2802, 4002}, kBuildersTimerTaughtGate},
    {kWayBack, {2605, 2702}},
    {kBeastHunt, {1006}, kBeastHuntTaughtGate},
};

} // namespace

/// Whether the player has played a step on that topic through.
bool taught(Call& call, const char* topic) {
    return noteOf(call)["taught"][topic].truthy();
}

Grant grantOf(int sliceId) {
    if (sliceId == 102)
        return {1003, {{"cur_wood", 500}, {"cur_stone", 200}}};
    if (sliceId == kGoldSlice)
        return {1004, {{"cur_favor", 50}}};
    if (sliceId == kItemsSlice)
        return {2700, Value::map(), {{"pi_speedup_60m", 2}}};
    return {};
}

/// A player from before the tutorial has it behind them.
Value noteOf(Call& call) {
    Value notes = call.player.notes();
    if (!notes[kNote].isTable())
        notes.set(kNote, {{"completed", kAllFirstTime}, {"fte", 0}, {"reports", Value::list()}});
    return notes[kNote];
}

namespace {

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

/// The barracks' lesson starts the army with a few swordsmen, once, however often it starts. Its last box points at
/// the Use of a training speed-up: as the slice starts, the kingdom tops the player's stock of them up to one.
void prepareTrainingLesson(Call& call) {
    if (itemCount(call, kTrainingSpeedUp) < 1)
        giveItems(call, kTrainingSpeedUp, 1 - itemCount(call, kTrainingSpeedUp));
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

/// The head start comes once in a round, however often the lesson starts. The lesson tells of the points in the round
/// under way: one that was left before its end in an earlier round, whose points went with that round, gives them again
/// in the round where it comes back. The note keeps the round that has them.
void prepareEventPointsLesson(Call& call) {
    Value note = noteOf(call);
    const std::optional<std::int64_t> round = runningSoloEventId(call);
    require(round.has_value(), "gameevents_error_unknown_event");
    Value granted = note["granted"].isTable() ? note["granted"] : Value::map();
    const Value given = granted[std::to_string(kEventPointsSlice)];
    if (given.isNumber() && given.number() == static_cast<double>(*round))
        return;
    if (giveSoloEventPoints(call, kHeadStart) > 0)
        granted.set(std::to_string(kEventPointsSlice), static_cast<double>(*round));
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

/// Whether a new building of the city is being raised, other than the masons' farm.
bool anyUnderConstruction(Call& call) {
    const std::optional<int> masons = masonsPlot(call);
    for (const auto& [key, building] : call.player.records("building").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".", strings::EmptyParts::Skip);
        if (parts.size() != 2)
            continue;
        const int slot = Value(parts[1]).integer();
        if (slot != masons && isUnderConstruction(call, slot))
            return true;
    }
    return false;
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
    // A timer that another lesson has shown since the session began is not shown again, and a timer is shown only
    // while its work goes on: the masons' farm, or a new building of the player's own.
    if (call.integer("slice_id") == kNewBuildingTimerSlice || call.integer("slice_id") == kMasonsTimerSlice)
        require(!taught(call, kBuildersTimer), "error_request_failed");
    if (call.integer("slice_id") == kMasonsTimerSlice) {
        const std::optional<int> plot = masonsPlot(call);
        require(plot && isUnderConstruction(call, *plot), "building_error_no_work");
    }
    if (call.integer("slice_id") == kNewBuildingTimerSlice)
        require(anyUnderConstruction(call), "building_error_no_work");
    // The new building's lesson shows the way to a first building, which a player who has built knows.
    if (call.integer("slice_id") == kNewBuildingSlice)
        require(!hasBuilt(call), "error_request_failed");
    // The lesson for idle builders leads to the stronghold's second level: one served while it stood at its first and
    // started after it went up would point at an Upgrade that may wait on other buildings.
    if (call.integer("slice_id") == kIdleBuildersSlice || call.integer("slice_id") == kIdleBuildersUntimedSlice)
        require(strongholdLevel(call, call.player) < 2, "error_request_failed");
    // These lessons lead to work for a builder, which would only open the builders' queue while every one is busy.
    for (const int leadsToWork : {kNewBuildingSlice, kIdleBuildersSlice, kIdleBuildersUntimedSlice, kAlliesHelpSlice})
        if (call.integer("slice_id") == leadsToWork)
            requireFreeBuilder(call);
    Value note = noteOf(call);
    Value started = note["started"].isTable() ? note["started"] : Value::map();
    started.set(std::to_string(call.integer("slice_id")), true);
    note.set("started", started);
    return Value::map();
}

/// Whether a lesson's end is one that the player has played: a lesson that the kingdom has never let start has been
/// refused, not played, and a report of its end leaves it to come again the next session, as a refusal means.
bool played(Call& call, std::optional<std::int64_t> sliceId) {
    if (!sliceId)
        return true;
    Value served = firstTimeSlices();
    for (const Value& slice : contextualSlices(call).items())
        served.push(slice);
    for (const Value& slice : served.items()) {
        if (slice["slice_id"].integer() != *sliceId)
            continue;
        return noteOf(call)["started"][std::to_string(*sliceId)].truthy();
    }
    return true;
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
        if (lesson.gate && !call.player.record("GameFeatureCohort", "Global")[lesson.gate].truthy())
            call.player.set("GameFeatureCohort", "Global", {{lesson.gate, call.now}});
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

/// Once no first-time slice is left to play, the first-time part is over, as it is at the end of its last slice.
void endFirstTimeWhenDone(Call& call) {
    if (firstTimeDone(noteOf(call)))
        noteOf(call).set("fte", 0);
}

/// A skip completes the slices still to come. The slice that the skip ended is reported on its own, and may come
/// before or after.
Value completedSlices(Call& call) {
    keep(call, "completed_slices");
    for (const std::string& type : strings::split(call.text("slice_ids"), ",", strings::EmptyParts::Skip))
        complete(call, Value(type).integer());
    endFirstTimeWhenDone(call);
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

/// Whether the completion bit of a slice type is set.
bool isCompleted(const Value& note, int type) {
    if (type < 0)
        return false;
    const std::string bytes = hexToBytes(note["completed"].text());
    const std::size_t byte = static_cast<std::size_t>(type) / 8;
    return byte < bytes.size() && ((static_cast<unsigned char>(bytes[byte]) >> (type % 8)) & 1U) != 0;
}

/// The lessons that start from what the player does, less those already behind them. A session holds a lesson until
/// it completes, but a new session holds whatever the kingdom serves, and a lesson on a building's level would come
/// again at the next change to that building's record.
Value openContextualSlices(Call& call) {
    const Value note = noteOf(call);
    Value open = Value::list();
    for (const Value& slice : contextualSlices(call).items())
        if (!slice["slice_type"].isPresent() || !isCompleted(note, slice["slice_type"].integer()))
            open.push(slice);
    return open;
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
        return {{"slices", openContextualSlices(call)}};
    Value all = firstTimeSlices();
    for (const Value& slice : openContextualSlices(call).items())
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

} // namespace tutorial

void addTutorialRules(Rules& rules) {
    using namespace tutorial;
    rules.onNewPlayer.push_back(startTutorial);
    rules.onLogin.push_back(addTutorialToLogin);
    rules.actions["tutorial/start_slice"] = startSlice;
    rules.actions["tutorial/start_slice_debug"] = developerOnly(startSlice);
    for (const std::string action : {"set_step_index", "completed_script_step", "completed_tutorial", "skip_slice"})
        rules.actions["tutorial/" + action] = report(action);
    rules.actions["tutorial/completed_step"] = completedStep;
    rules.actions["tutorial/completed_slice"] = completedSlice;
    rules.actions["tutorial/completed_slice_by_type"] = report("completed_slice_by_type", [](Call& call) {
        if (!played(call,
                    call.params["slice_id"].isPresent() ? std::optional(call.integer64("slice_id", 0)) : std::nullopt))
            return;
        complete(call, call.integer("slice_type"));
        endFirstTimeWhenDone(call);
    });
    rules.actions["tutorial/completed_fte"] = report("completed_fte", [](Call& call) { noteOf(call).set("fte", 0); });
    rules.actions["tutorial/completed_slices"] = completedSlices;
    rules.actions["tutorial/free_alliance_help"] = freeAllianceHelp;
    rules.actions["tutorial/get_session_data"] = sessionData;
    rules.actions["tutorial/get_sequences_debug"] = developerOnly(sequencesDebug);
    rules.actions["user/log_actions"] = logActions;
}

} // namespace veldrane::sandbox
