#include "base/Json.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"

namespace veldrane::sandbox {
namespace {

constexpr double kResourceGrant = 100'000;
const std::string kIssueClass = "issue_report";
const std::string kIssuePrefix = "DEV-";

/// Stands in for the issue tracker: the reports that developers file from the client, kept in the kingdom.
Value createIssue(Call& call) {
    const std::string summary = call.text("summary");
    require(!summary.empty(), "jira_summary_missing");
    const std::string ticket = kIssuePrefix + std::to_string(call.kingdom.records(kIssueClass).size() + 1);
    call.kingdom.set(kIssueClass, ticket,
                     {{"ticket_id", ticket},
                      {"summary", summary},
                      {"description", call.params["description"].text()},
                      {"reporter", call.player.id()},
                      {"created", call.now},
                      {"states", json::encode(Value::list({call.json("client_info")}))}});
    return {{"ticket_id", ticket}};
}

/// Adds the client's state to a report that exists.
Value attachState(Call& call) {
    const std::string ticket = call.text("ticket_id");
    const Value issue = call.kingdom.record(kIssueClass, ticket);
    require(issue.isPresent(), "jira_unknown_ticket");
    Value states = json::decode(issue["states"].text()).value_or(Value::list());
    states.push(call.json("client_info"));
    call.kingdom.set(kIssueClass, ticket, {{"states", json::encode(states)}});
    return {{"ticket_id", ticket}, {"states", states.size()}};
}

Value increaseResources(Call& call) {
    credit(call, {{"cur_food", kResourceGrant},
                  {"cur_wood", kResourceGrant},
                  {"cur_stone", kResourceGrant},
                  {"cur_ore", kResourceGrant}});
    return {};
}

Value awardItem(Call& call) {
    const std::string uid = call.text("uid");
    require(call.findRow("FavorItem", "uid", uid).isPresent(), "error_item_not_found");
    giveItems(call, uid, std::max(1.0, call.params["amount"].number(1)));
    return {};
}

} // namespace

void addDebugRules(Rules& rules) {
    rules.actions["preset/increase_resources"] = developerOnly(increaseResources);
    rules.actions["inventory/debug_spreadsheet_award"] = developerOnly(awardItem);
    rules.actions["jira/create_issue"] = developerOnly(createIssue);
    rules.actions["jira/comment_user_state"] = developerOnly(attachState);
    rules.actions["jira/attach_detailed_state"] = developerOnly(attachState);
}

} // namespace veldrane::sandbox
