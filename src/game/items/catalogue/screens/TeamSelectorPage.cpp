/*
 * Shows the teams that an event token can join and sends the player's choice. The list is filtered
 * by `team_type` and remembered in `_teams`, through which the join buttons are disabled while a
 * request is out. Success leaves the page and shows a toast; a refusal brings the buttons back for
 * another try.
 */
#include "game/items/catalogue/screens/TeamSelectorPage.h"

#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/events/EmpireTeamType.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {

namespace {

// Both the markup and setBusy build the button's id here, so the two cannot drift apart.
std::string joinButton(const EmpireTeamType& team) {
    return "join_" + team.uid();
}

} // namespace

void TeamSelectorPage::onLoad() {
    publish("getTopTitle", [] { return localize("team_select_title"); });
    if (const FavorItem* token = FavorItem::Get(param("item_id"_k).integer()))
        setMarkup("team_token", markup("<img class='icon large' src='{}'/>", token->getImage()));
    showTeams();
}

void TeamSelectorPage::showTeams() {
    removeChildren("teams");
    // Cleared together with the rows, or setBusy would look for buttons that have been removed.
    _teams.clear();
    const EmpireTeamEventType* event = EmpireTeamEventType::GetActiveEvent();
    // Without an active event the page shows only the status text, with no team to join.
    if (!event) {
        setLocalizedText("team_status", "team_select_none");
        return;
    }
    setLocalizedText("team_status", "team_select_event", {{"event", localize(event->getName())}});
    const std::string kind = param("team_type"_k).text();
    for (const EmpireTeamType* team : EmpireTeamType::GetAll()) {
        if (team->teamType() != kind)
            continue;
        _teams.push_back(team);
        const std::string button = joinButton(*team);
        append("teams", markup("<div class='row'><img class='icon' src='{}'/><div class='grow bold'>{}</div>"
                               "<div id='{}' class='button compact primary'>{}</div></div>",
                               team->image(), localize(team->getName()), button, localize("team_join_btn")));
        // Keeps the pointer from the team list, not a copy, so the team has to outlive the page's
        // buttons.
        onClick(button, [this, team] { join(*team); });
    }
}

/// One choice at a time: the buttons wait for the answer.
void TeamSelectorPage::setBusy(bool busy) {
    for (const EmpireTeamType* team : _teams)
        setEnabled(joinButton(*team), !busy);
}

void TeamSelectorPage::join(const EmpireTeamType& team) {
    setBusy(true);
    // `buy` is fixed to false: this page spends a token and does not ask to buy one.
    NetRequest request{.controller = "inventory",
                       .action = "use_team_event_token",
                       .params = {{"item_id", param("item_id"_k)}, {"team_id", team.id()}, {"buy", false}}};
    // Captures the name and image by value and not the page, so the toast needs nothing from it
    // after the pop.
    request.callback = guard([name = localize(team.getName()), image = team.image()](const Value&) {
        popDocument();
        Toasts::pushToast("team_joined_title", DisplayText("team_joined", {{"team", name}}), image, Sounds::itemUse);
    });
    request._onError = guard([this](const NetError&) { setBusy(false); });
    netRequest(std::move(request));
}

} // namespace veldrane
