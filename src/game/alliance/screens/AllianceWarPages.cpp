/*
 * Shows an alliance's wars as lists of rows and a single war in detail, both drawn from what
 * AllianceWarController holds. A click on a row passes the alliance id and war id to the war page,
 * which turns them into a key and looks the war up again for each redraw, so it has to cope with a
 * war that is gone. The two pages redraw themselves on war notifications, and the war page also
 * refreshes its time-dependent parts every second. FillWarsTab draws once per call with the same
 * row builder and leaves redrawing to its caller.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/alliance/war/AllianceWarSlot.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/RallyVariant.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/military/marches/views/ArmyTroopViews.h"
#include "game/world/PublicWorldController.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/screens/WorldScreens.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>

namespace veldrane::AllianceScreens {

namespace {

// Each of these rebuilds the whole list page, because a change to one war can alter its end time,
// and with it the order of the rows, as well as its status text.
constexpr std::string_view kWarListNotifications[] = {AllianceWar::kAllianceWarListGetNotification,
                                                      AllianceWar::kAllianceWarListUpdatedNotification,
                                                      AllianceWar::kAllianceWarUpdateNotification};

/// The wars of a role, those ending soonest first, in rows that open the war. A rally that the player may still join
/// says so.
void fillWarRows(DocumentController& page, std::string_view list, AllianceWarController::WarList wars) {
    // The list was passed by value, so sorting it leaves the caller's list alone. The sort is
    // stable: end times 100, 50, 100 give 50, then the two 100s in the order they came, so tied
    // rows don't swap places between redraws.
    stableSort(wars,
               [](const Ref<AllianceWar>& a, const Ref<AllianceWar>& b) { return a->timer_end() < b->timer_end(); });
    // Redraws run again and again on the same list, so the old rows must go first, or each war
    // would appear twice under the same id.
    page.removeChildren(list);
    // Fetched once for all rows and without a category, then searched for each war below.
    const AllianceWarController::WarList joinable = AllianceWarController::GetInstance().getJoinableRallyList();
    for (const Ref<AllianceWar>& war : wars) {
        // The id joins both numbers, so war 12 of alliance 7 becomes war_7_12; the war page needs
        // the same pair to find the war.
        const Subtree row =
            page.append(list, markup("<component src='row' id='war_{}_{}'/>", war->getAllianceId(), war->war_id()));
        row.setImage("icon", war->isGroupWar() ? "rally_megaalliance_icon.png" : "war_icon.png");
        const bool attacking = war->role() == AllianceWar::kAllianceWarRoleAttacker;
        row.setLocalizedText("name", attacking ? "alliance_war_rally_on" : "alliance_war_attack_by",
                             {{"target", war->getTargetName()}, {"attacker", war->attacker_empire()}});
        // The leader marches with its own rally and has nothing to join.
        const bool mayJoin = !war->isOwned() && std::ranges::find(joinable, war) != joinable.end();
        row.setText("detail", mayJoin ? localize("alliance_war_row_joinable", {{"status", war->getStatusString()}})
                                      : war->getStatusString());
        row.setClass("", "joinable", mayJoin);
        // The handler copies the two ids instead of holding the war, so a click depends on nothing
        // that a later rebuild of the list replaces.
        row.onClick("", [allianceId = war->getAllianceId(), warId = war->war_id()] {
            pushDocument(kWarPage, {{"alliance_id", allianceId}, {"war_id", warId}});
        });
    }
}

/// The rallies or the defences of the alliance, of one category.
class WarListPage final : public DocumentController {
    // The observers are in place before the controller is asked for an update, so a notification
    // that follows from it finds the page listening. The closing refresh draws what is already
    // known in the meantime.
    void onLoad() override {
        publish("getTopTitle", [this] {
            return localize(param("role").integer() == AllianceWar::kAllianceWarRoleDefender ? "alliance_war_defences"
                                                                                             : "alliance_war_rallies");
        });
        for (const std::string_view name : kWarListNotifications)
            observe(name, [this] { refresh(); });
        AllianceWarController::GetInstance().updateWarList(find("war_list"));
        refresh();
    }

    // The role parameter picks the source, with every value other than defender read as rallies,
    // and the category narrows it. An optional war_group_type then filters what remains.
    void refresh() {
        const AllianceWarController& wars = AllianceWarController::GetInstance();
        const int category = param("category").integer();
        const bool defences = param("role").integer() == AllianceWar::kAllianceWarRoleDefender;
        AllianceWarController::WarList list = defences ? wars.getDefenseList(category) : wars.getAttackList(category);
        // Only a text parameter filters; without one, wars of every group type stay in the list.
        if (param("war_group_type").isText())
            std::erase_if(list, [&](const Ref<AllianceWar>& war) {
                return war->war_group_type() != param("war_group_type").view();
            });
        // Tested after the group filter, so a page whose wars were all filtered out shows the
        // empty note too.
        setVisible("wars_empty", list.empty());
        // Hands the same optional filter to the joinable query, so the note speaks only of rallies
        // of the group type that this page lists.
        const std::optional<std::string> groupType =
            param("war_group_type").isText() ? std::optional(param("war_group_type").text()) : std::nullopt;
        // The leader marches with its own rally and has nothing to join.
        setVisible("joinable_note",
                   !defences && std::ranges::any_of(wars.getJoinableRallyList(category, groupType),
                                                    [](const Ref<AllianceWar>& war) { return !war->isOwned(); }));
        fillWarRows(*this, "war_list", list);
    }
};

/// One war: its target, phase and places, and for the rally's leader the attack-now button.
class WarPage final : public DocumentController {
    // The key is set first, since every later lookup and the check for an ended war depend on it.
    // Handlers look the war up when they run, not when they are bound.
    void onLoad() override {
        _key = AllianceWarController::GetWarKeyForWar(param("alliance_id"), param("war_id"));
        publish("getTopTitle", [] { return localize("alliance_war_title"); });
        for (const std::string_view name :
             {AllianceWar::kAllianceWarUpdateNotification, AllianceWar::kAllianceWarSlotListUpdatedNotification,
              AllianceWar::kAllianceWarSlotUpdateNotification, AllianceWar::kAllianceWarSlotSpeedupNotification,
              AllianceWar::kAllianceWarListGetNotification})
            observe(name, [this] { refresh(); });
        // The notification can concern another war, so the keys are compared before closing; a war
        // that can't be read from the notification is ignored.
        observe(AllianceWar::kAllianceWarEndedNotification, [this](const Notification& note) {
            const Ref<AllianceWar> ended = AllianceWar::GetWarFromZRObj(note.userInfo["war"_k]);
            if (ended && ended->war_key() == _key)
                close();
        });
        onClick("attack_now", [this] {
            if (const Ref<AllianceWar> war = current())
                war->attackNow(guard([this] { refresh(); }), find("attack_now"));
        });
        onClick("join_rally", [this] { RallyJoinMarchDelegate::Open(current()); });
        onClick("reinforce_defender", [this] { reinforceDefender(); });
        onClick("cancel_rally", [this] { cancelRally(); });
        // Only the parts that change with time are redrawn each second; button visibility and the
        // troop table wait for a notification.
        every(1, [this] { refreshTimer(); });
        // The refresh below draws the data already held, and the notifications observed above
        // redraw the page when newer data comes in.
        if (const Ref<AllianceWar> war = current())
            war->update(true);
        refresh();
    }

    // Looked up on each call instead of being kept, so callers work with the controller's present
    // object. The result can be null, which refresh turns into the war_missing notice.
    Ref<AllianceWar> current() const { return AllianceWarController::GetInstance().getWarById(_key); }

    /// The leader may call off the rally while it gathers, once asked; the page closes when the war ends.
    void cancelRally() {
        const Ref<AllianceWar> war = current();
        if (!war)
            return;
        // The request supplies both the question and the action's name. The confirm handler keeps
        // that action and that war, so what is sent matches what the player was asked, even if the
        // page has redrawn since.
        const AllianceWar::CancelRequest request = war->getCancelReqeustParams();
        CommonPopups::Confirm({.title = "alliance_war_cancel_title",
                               .content = DisplayText(request.confirmText),
                               .ok_title = "alliance_war_cancel",
                               .ok_func = guard([this, action = request.action, war] {
                                   netRequest(
                                       {.controller = "alliancewar",
                                        .action = action,
                                        .params = {{"alliance_id", war->getAllianceId()}, {"war_id", war->war_id()}}});
                               })});
    }

    /// A member may send troops to an ally's city that a rival's rally is after, until the rally strikes.
    static bool mayReinforce(const AllianceWar& war) {
        // The empire is needed for the own-city test below, so without one the answer is no.
        const Ref<Empire> empire = Empire::current();
        // The three phases before the strike; in any other state the button stays hidden and a
        // click does nothing.
        const bool pending = war.state() == AllianceWar::kAllianceWarStateRally ||
                             war.state() == AllianceWar::kAllianceWarStateDelay ||
                             war.state() == AllianceWar::kAllianceWarStateMarch;
        // The positive test rules out a war with no defending user. With defender 42, player 42 is
        // refused because the city is their own, while player 7 may reinforce it if the other
        // conditions hold.
        return empire && pending && war.role() == AllianceWar::kAllianceWarRoleDefender &&
               war.type() == AllianceWar::kAllianceWarTypeCity && war.defender_user_id() > 0 &&
               war.defender_user_id() != static_cast<double>(empire->user_id());
    }

    /// Asks what the ally's city still takes, then goes on to the formation with that: a city without room (no
    /// embassy, or full) says so instead.
    void reinforceDefender() {
        // The button's visibility dates from the last refresh, so the conditions are tested again
        // at the click.
        const Ref<AllianceWar> war = current();
        if (!war || !mayReinforce(*war))
            return;
        // Stays off while the request runs, so a second click can't start another. The answer and
        // the error handler both switch it back on.
        setEnabled("reinforce_defender", false);
        netRequest({.controller = "city",
                    .action = "get_reinforcement_availability",
                    .params = {{"user_id", war->defender_user_id()},
                               {"empire_id", war->defender_empire_id()},
                               {"city_id", war->defender_city_id()}},
                    .callback = guard([this](const Value& answer) {
                        // Done before the early returns below, so that no outcome of the answer
                        // leaves the button disabled.
                        setEnabled("reinforce_defender", true);
                        // The answer comes later than the click, so the war is looked up again and
                        // may be gone by now.
                        const Ref<AllianceWar> war = current();
                        // An answer that isn't a number counts as no room and ends at the popup,
                        // just as 0 does.
                        const double room = answer.isNumber() ? answer.number() : 0;
                        if (!war)
                            return;
                        if (room <= 0) {
                            Popup::LoadModal(WorldScreens::kNeedEmbassyPopup);
                            return;
                        }
                        // The delegate is given the name of the scene that was active before the
                        // formation opens, or an empty name if there was none. The room travels as
                        // its troop value, so space for 5000 becomes troop 5000.
                        const Ref<SceneBase> from = SceneManager::GetInstance().getActiveScene();
                        const auto delegate = make<ReinforceWarMarchDelegate>(
                            &WorldSceneUtils::GetPublicWorldController(), *war, from ? from->getName() : std::string(),
                            false, Value{{"troop", room}});
                        SceneManager::GetInstance().setActiveScene(FormationScene::LoadFormationScene(delegate));
                    }),
                    ._onError = guard([this](const NetError&) { setEnabled("reinforce_defender", true); })});
    }

    // Without a current empire this is false, so the missing empire alone doesn't hide the join
    // button.
    static bool hasJoined(const AllianceWar& war) {
        const Ref<Empire> empire = Empire::current();
        return empire && war.hasAssignedSlot(static_cast<double>(empire->user_id()));
    }

    // Runs every second and at the end of each refresh. If the war is gone it leaves the elements
    // as they are, since refresh is what hides the body.
    void refreshTimer() {
        if (const Ref<AllianceWar> war = current()) {
            setText("war_status", war->getStatusString());
            // The progress is a fraction turned into a whole percentage and cut, not rounded:
            // 0.456 gives a width of 45%.
            setProperty("war_progress", "width", fmt::format("{}%", static_cast<int>(war->getTimerProgress() * 100)));
            // The slots are rebuilt on every tick too, because marching members show a remaining
            // time.
            fillSlots(*war);
            fillAttackNowWait(*war);
        }
    }

    /// For the rally's leader, how long until attack now may send the rally.
    void fillAttackNowWait(const AllianceWar& war) {
        // For everyone else, and outside the rally phase, the wait counts as 0, which hides the
        // line in the same way as a wait that has run out.
        const bool leads = war.role() == AllianceWar::kAllianceWarRoleAttacker && war.isOwned() && war.inRallyState();
        const double wait = leads ? war.attackNowAvailableIn() : 0;
        setVisible("war_attack_wait", wait > 0);
        if (wait > 0)
            setLocalizedText("war_attack_wait", "alliance_war_attack_now_in",
                             {{"time", NumberFormatter::formatTimer(wait)}});
    }

    /// What the next locked place of a gathering rally takes to open, and how much of it the player holds.
    void fillNextPlaceCost(const AllianceWar& war) {
        const bool gathering = war.role() == AllianceWar::kAllianceWarRoleAttacker && war.inRallyState();
        // Each step passes an absence on: no gathering rally gives no cost, no cost gives no item,
        // and no item hides the line. A cost whose item isn't found hides it as well.
        const std::optional<AllianceWar::SlotCost> cost = gathering ? war.getNextSlotUnlockCost() : std::nullopt;
        const FavorItem* item = cost ? FavorItem::GetByUID(cost->item) : nullptr;
        setVisible("war_next_place", item != nullptr);
        if (item)
            setLocalizedText("war_next_place", "alliance_war_next_place",
                             {{"count", cost->count}, {"item", localize(item->getName())}, {"held", item->getCount()}});
    }

    /// A member on the way shows when it reaches the rally point; each shows the troops that it brings.
    static std::string slotDetail(const AllianceWarSlot& slot) {
        // The arrival text replaces the status only while time remains; a marching slot whose
        // timer has reached 0 falls back to its plain status.
        std::string detail = slot.getStatusString();
        if (slot.status() == AllianceWarSlot::kAllianceWarSlotStatusMarching && slot.getRemainingTime() > 0)
            detail = localize("alliance_war_slot_arrives", {{"time", slot.getTimerString()}});
        const double troops = slot.getField("total_rallied_troop_count"_k).number();
        // A count of 0 adds nothing, 1 takes the singular text and 2 or more the plural.
        if (troops > 0)
            detail += " · " + localize(troops == 1 ? "alliance_war_slot_troops_one" : "alliance_war_slot_troops",
                                       {{"count", comma_format(troops)}});
        return detail;
    }

    // Rebuilds the member rows from the slots. Locked and empty slots are passed over before the
    // count, so it covers only the places that are taken.
    void fillSlots(const AllianceWar& war) {
        removeChildren("slot_list");
        int members = 0;
        for (const Ref<AllianceWarSlot>& slot : war.getSlots()) {
            if (slot->status() == AllianceWarSlot::kAllianceWarSlotStatusLocked ||
                slot->status() == AllianceWarSlot::kAllianceWarSlotStatusEmpty)
                continue;
            ++members;
            const Subtree row = append("slot_list", markup("<component src='row'/>"));
            row.setImage("icon", "icon_shield.svg");
            row.setText("name", slot->empire());
            row.setText("detail", slotDetail(*slot));
        }
        setVisible("slots_empty", members == 0);
        // The open places are never shown as fewer than the members: 5 members with 3 unlocked
        // slots read as 5 and 5, while 2 members with 4 read as 2 and 4.
        setLocalizedText("war_places", "alliance_war_places",
                         {{"count", members}, {"open", std::max(members, war.getNumUnlockedSlots())}});
    }

    // Switches between the body and the missing notice first, and returns before anything reads a
    // null war. It ends with refreshTimer, so a full redraw also brings the status, slots and wait
    // up to date.
    void refresh() {
        const Ref<AllianceWar> war = current();
        setVisible("war_missing", !war);
        setVisible("war_body", bool(war));
        if (!war)
            return;
        setText("war_target", war->getTargetName());
        setText("war_coords", war->getDefenderTileCooordString());
        setLocalizedText("war_leader", "alliance_war_leader", {{"name", war->attacker_empire()}});
        const bool rally = war->role() == AllianceWar::kAllianceWarRoleAttacker;
        // Ownership splits the buttons of a gathering rally: its leader gets attack now and
        // cancel, while others get join, and only until they hold a slot.
        setVisible("attack_now", rally && war->isOwned() && war->inRallyState());
        setVisible("cancel_rally", rally && war->isOwned() && war->inRallyState());
        setVisible("join_rally", rally && !war->isOwned() && war->inRallyState() && !hasJoined(*war));
        setVisible("reinforce_defender", mayReinforce(*war));
        fillNextPlaceCost(*war);
        fillRallyTroops(*war);
        refreshTimer();
    }

    /// What the members have given to their alliance's rally, by unit.
    void fillRallyTroops(const AllianceWar& war) {
        const bool rally = war.role() == AllianceWar::kAllianceWarRoleAttacker;
        setVisible("rally_troops", rally);
        if (!rally)
            return;
        // Adds up each unit over all slots: 100 archers in one slot, and 50 archers with 20 riders
        // in another, give 150 archers and 20 riders.
        std::map<std::string, double, std::less<>> given;
        for (const Ref<AllianceWarSlot>& slot : war.getSlots())
            for (const auto& [unit, count] : slot->getField("gathered_units"_k).fields())
                given[std::string(unit)] += count.number();
        Value units = Value::map();
        for (const auto& [unit, count] : given)
            units.set(unit, count);
        RallyTroopTable::BuildTable(find("rally_troops"), units);
    }

    // Set once in onLoad from the page's parameters and used for every lookup of the war.
    std::string _key;
};

} // namespace

// The empty note needs both lists to be empty, while each heading depends on its own list alone,
// so a tab with rallies but no defences shows just the rallies heading.
void FillWarsTab(DocumentController& page) {
    const AllianceWarController& wars = AllianceWarController::GetInstance();
    const AllianceWarController::WarList rallies = wars.getAttackList();
    const AllianceWarController::WarList defences = wars.getDefenseList();
    page.setVisible("wars_empty", rallies.empty() && defences.empty());
    page.setVisible("rallies_heading", !rallies.empty());
    page.setVisible("defences_heading", !defences.empty());
    fillWarRows(page, "rally_list", rallies);
    fillWarRows(page, "defence_list", defences);
}

void RegisterWarPages() {
    // The list page takes its document name from RallyVariant, while the war page uses the name
    // that the rows push.
    Documents::Register<WarListPage>(RallyVariant::kWarListPage);
    Documents::Register<WarPage>(kWarPage);
}

} // namespace veldrane::AllianceScreens
