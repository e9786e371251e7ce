/*
 * Registers debug commands that need more than a plain request: they parse a packed argument, show
 * the answer in a popup, or change client state as well. AddServerStateHandlers binds the names to
 * the functions above it, and send passes their requests to NetController outside the queue;
 * gainAllItems calls the controller itself. Answers arrive in callbacks after the command has
 * returned, so those callbacks capture what they need by value.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "game/devtools/commands/RequestCommands.h"
#include "game/events/EmpireTeamType.h"
#include "game/store/chests/SubscriptionViewController.h"
#include "game/world/WorldScene.h"
#include "platform/app/Clock.h"

#include <cmath>

namespace veldrane::DebugCommandHelper {

namespace {

// Sets _noqueue whatever the caller chose, so a request that should wait in the queue must not
// come through here. Taking the request by value lets callers pass a braced description directly.
void send(NetRequest request) {
    request._noqueue = true;
    NetController::GetInstance().netRequest(std::move(request));
}

// Brackets the request with a bulk update, opened before sending and closed by whichever callback
// runs, with true for an answer and false for an error. Dropping either callback would leave that
// outcome without its closing call.
void gainAllItems(const CommandNotification&) {
    BulkUpdateUtils::requestBulkUpdate();
    NetController::GetInstance().netRequest(
        {.controller = "Inventory",
         .action = "gain_all_items",
         .callback = [](const Value&) { BulkUpdateUtils::receiveBulkUpdate(true); },
         ._onError = [](const NetError&) { BulkUpdateUtils::receiveBulkUpdate(false); }});
}

/// The fields of a mark command, "user id:empire id:city id" and then its own; a field that is missing or no number
/// leaves its parameter out.
struct MarkFields {
    // Only tested for being above zero: any positive number adds the one comment field.
    int extra = 0;
    // Adds a type as the fourth field, which moves the comment from the fourth to the fifth.
    bool typed = false;
};

// Builds the handler for one mark action. With a type, "7:8:9:2:hi" gives user 7, empire 8, city
// 9, type 2 and comment "hi"; without one, the comment is the fourth field, as in "7:8:9:hi".
DebugCommand::Handler markCommand(std::string action, MarkFields fields) {
    return [action = std::move(action), fields](const CommandNotification& command) {
        const std::vector<std::string> parts = strings::split(command.text().value_or(""), ":");
        // The bounds check lets a short argument through: a field beyond the end becomes an absent
        // value and not an invalid access. The lambda refers to parts, so it must stay within this
        // call.
        const auto field = [&](std::size_t index) { return index < parts.size() ? Value(parts[index]) : Value(); };
        Value params{{"marked_user_id", field(0).optionalNumber()},
                     {"marked_empire_id", field(1).optionalNumber()},
                     {"marked_city_id", field(2).optionalNumber()}};
        if (fields.typed)
            params.set("type"_k, field(3).optionalNumber());
        // The comment is kept as text, while the ids and the type are read as numbers.
        if (fields.extra > 0)
            params.set("comment"_k, field(fields.typed ? 4 : 3));
        // The action is copied, not moved, because the handler can run again.
        send({.controller = "alliance_battle_mark", .action = action, .params = params});
    };
}

void addMarkHandlers(HandlerTable& handlers) {
    handlers["add_battle_mark"] = markCommand("add_battle_mark_debug", {.extra = 1});
    handlers["add_battle_mark_by_type"] = markCommand("add_battle_mark_by_type_debug", {.extra = 1, .typed = true});
    handlers["update_battle_mark_comment"] = markCommand("update_battle_mark_comment", {.extra = 1});
    // For these names the command is also the action, and the default fields mean that only the
    // three ids are read.
    for (const std::string_view name :
         {"remove_battle_mark", "refresh_battle_mark", "ff_mark_to_remove", "ff_mark_to_refresh", "ff_mark_to_expiry"})
        handlers[std::string(name)] = markCommand(std::string(name), {});
    handlers["extend_mark_duration"] = markCommand("extend_mark_duration_debug", {});
}

// Shared by both team score commands, which differ only in the event type. The typed text is sent
// as the event ids, or an empty string if there is none.
void team_score_shared(const CommandNotification& command, int eventType) {
    send({.controller = "game_events",
          .action = "check_team_score_for_debug",
          .params = {{"event_ids", command.text().value_or("")}, {"event_type", eventType}},
          .callback = [](const Value& scores) {
              std::string description;
              for (const auto& [team, score] : scores.fields()) {
                  // The answer is keyed by team, and the key must read as a whole number before a
                  // record can be looked up.
                  const std::optional<int> id = Value(team).optionalInteger();
                  const EmpireTeamType* record = id ? EmpireTeamType::Get(*id) : nullptr;
                  // Without a record, or with a record that has no name, the team key builds the
                  // label: team "12" is shown as "country.12".
                  const std::string name =
                      record && !record->text("name"_k).empty() ? record->text("name"_k) : "country." + team;
                  description += name + " score:" + score.text() + "\n";
              }
              // Shown after the loop, so one popup lists the teams together, one line for each. An
              // answer without teams still opens it, with no score lines.
              Popup::LoadModal("msg_popup.rml", {{"title", "summer game country score"},
                                                 {"description", description},
                                                 {"buttons", Value::list({Value{{"text", "btn_ok"}}})}});
          }});
}

// Sends the typed timestamp and reports the time the server answers with, not the one that was
// typed. The prefix is captured by value because the answer comes after this function has
// returned.
void overrideTime(const std::string& action, const std::string& prefix, const CommandNotification& command) {
    send({.controller = "debug_user",
          .action = action,
          .params = {{"timestamp", command.integer()}},
          .callback = [prefix](const Value& applied) {
              PageView::LoadModal(
                  "ok_popup",
                  {{"title", "SUCCESS"},
                   {"content", prefix + TimeFormatter::FormatLocalizedTimestampStr(applied.number(), true)}});
          }});
}

// The type is 1 unless one is typed. The answer is reshaped into nested lists for the popup, one
// entry for each processed payout group.
void subsAllPayouts(const CommandNotification& command) {
    send({.controller = "subscription",
          .action = "debug_subscription_all_payouts",
          .params = {{"type", command.text() ? Value(*command.text()) : Value(1)}},
          .callback = [](const Value& answer) {
              Value all = Value::list();
              for (const ProcessedPayouts& payouts : SubscriptionViewController::ProcessAllPayouts(answer)) {
                  Value data = Value::list();
                  for (const PayoutDisplay& payout : payouts.payout_data)
                      data.push(payout.toValue());
                  // The streak and the next payout may be missing; an absent value takes their
                  // place, which avoids reading through an empty pointer or optional.
                  all.push(Value{{"current_index", payouts.current_index},
                                 {"payout_data", data},
                                 {"streak_data", payouts.streak_data ? payouts.streak_data->toValue() : Value()},
                                 {"next_payout", payouts.next_payout ? payouts.next_payout->toValue() : Value()}});
              }
              Popup::Load("debug_popup.rml", {{"all_payouts", all}});
          }});
}

// Asks the server for a monster's position and offers to move the map there. Nothing moves until
// the popup's callback runs.
void revealPve7(const CommandNotification&) {
    send({.controller = "map", .action = "reveal_pve_7", .callback = [](const Value& answer) {
              // Both ids are needed for the jump, so if either is missing the answer counts as
              // nothing found.
              if (!answer["chunk_id"_k].isPresent() || !answer["tile_id"_k].isPresent()) {
                  Popup::LoadModal("ok_popup.rml", {{"title", "No Heroic Monster"},
                                                    {"description", "None found"},
                                                    {"show_close_btn", true},
                                                    {"callback", Value::function([] {})}});
                  return;
              }
              // Read out now so that the popup's callback holds two plain numbers and does not
              // depend on the answer, which is only borrowed here.
              const int chunk = answer["chunk_id"_k].integer();
              const int tile = answer["tile_id"_k].integer();
              Popup::LoadModal("ok_popup.rml",
                               {{"title", "Legendary Monster"},
                                {"description", formatText("Heroic monster at coordinates %d:%d - Get there?",
                                                           answer["x"_k], answer["y"_k])},
                                {"show_close_btn", true},
                                {"callback", Value::function([chunk, tile] {
                                     // The world scene is made active before its instance is
                                     // fetched. The scene and the city are both checked, and the
                                     // map stays where it is if either is missing.
                                     SceneManager::GetInstance().setActiveScene(WorldScene::GetName(), true);
                                     const Ref<City> city = City::current();
                                     if (const Ref<WorldScene> world = WorldScene::GetInstance(); world && city)
                                         world->moveMapToTile(city->province_id(), chunk, tile);
                                 })}});
          }});
}

/// The first timer of the bar whose help was asked for takes the tutorial's free help.
void freeAllianceHelp(const CommandNotification& command) {
    const std::optional<int> slice = command.integer(1);
    const std::optional<int> step = command.integer(2);
    // Tests whether the numbers were typed, not their value, so a slice or step of 0 is accepted.
    if (!slice || !step)
        return;
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers()) {
        // Timers of other types give null here and are skipped by the check below.
        const auto* helpable = dynamic_cast<const HelpableCityTimerBase*>(timer.get());
        // A timer qualifies only if its help request was sent and it has an item id other than 0,
        // since that id goes into the request.
        if (!helpable || !helpable->help_req_sent || helpable->help_item_id == 0)
            continue;
        send({.controller = "tutorial",
              .action = "free_alliance_help",
              .params = {{"slice_id", *slice},
                         {"step_id", *step},
                         {"item_id", helpable->help_item_id},
                         {"help_type", helpable->help_type}}});
        // Stops at the first match, so one command sends at most one request. If no timer
        // qualifies, nothing is sent.
        return;
    }
}

} // namespace

// Binds command names to their handlers. Small lambdas supply the arguments by which commands
// sharing a function differ, such as event type 0 for team_score and 1 for team_score_solo.
void AddServerStateHandlers(HandlerTable& handlers) {
    handlers["gain_all_items"] = gainAllItems;
    handlers["give_tutorial_alliance_help"] = freeAllianceHelp;
    addMarkHandlers(handlers);
    handlers["team_score"] = [](const CommandNotification& command) { team_score_shared(command, 0); };
    handlers["team_score_solo"] = [](const CommandNotification& command) { team_score_shared(command, 1); };
    handlers["fake_login"] = [](const CommandNotification& command) {
        overrideTime("override_login_time", "Login Time overridden to ", command);
    };
    handlers["fake_install_ts"] = [](const CommandNotification& command) {
        overrideTime("override_install_time", "User Install Time overridden to ", command);
    };
    handlers["subs_all_payouts"] = subsAllPayouts;
    handlers["reveal_pve_7"] = revealPve7;
    // Clears the client's own gifts right after sending, without waiting for the answer, so the
    // two sides are cleared independently.
    handlers["clear_all_alliance_gifts"] = [](const CommandNotification&) {
        send({.controller = "giftdebug", .action = "clear_all_alliance_gifts_debug"});
        EmpireAllianceGift::ClearAll();
    };
    // The same two steps for group gifts, which are held by a separate class.
    handlers["clear_all_alliance_group_gifts"] = [](const CommandNotification&) {
        send({.controller = "giftdebug", .action = "clear_all_alliance_group_gifts_debug"});
        EmpireAllianceGroupGift::ClearAll();
    };
    // The client time is the wall time multiplied by 1000 and rounded down to a whole number:
    // 12.3456 becomes 12345.
    handlers["tutorial_event_signal"] = [](const CommandNotification&) {
        send({.controller = "tutorial",
              .action = "completed_fte",
              .params = {{"is_fte", 1},
                         {"client_time", std::floor(platform::Clock::GetInstance().getWallTime() * 1000)}}});
    };
}

} // namespace veldrane::DebugCommandHelper
