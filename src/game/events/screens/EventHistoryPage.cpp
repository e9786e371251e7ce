/*
 * Shows past runs of events in a page with tabs, and the prizes of one run in a popup. The first
 * tab holds the history of the event type the page was opened with; further tabs are added when
 * the counts by category arrive. Choosing a tab marks it and asks for its history, and the answer
 * replaces the table. The table's rows reach back into the page through the published
 * onViewLeaderRewards, which fetches the payouts and opens the popup with them.
 */
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/events/GameEvents.h"
#include "game/events/history/EventHistoryTable.h"
#include "game/events/screens/EventScreens.h"
#include "game/items/icons/ItemDenom.h"

// The history of an event type, or of a category of events, with the rewards of each run's leaders.

namespace veldrane {
namespace {

/// The entries of a history answer: a list, or a list under `histories`.
Value entriesOf(const Value& reply) {
    // An answer of neither shape becomes an empty list, so the page then shows its no_history
    // text.
    return reply.isList() ? reply : reply["histories"_k].isTable() ? reply["histories"_k] : Value::list();
}

class EventHistoryPage final : public DocumentController {
    void onLoad() override {
        // Read before anything else, because showTypeHistory() below asks with it.
        _eventType = param("event_type"_k).integer();
        publish("getTopTitle", [] { return "event_history_title"; });
        publish("onViewLeaderRewards", [this](const Value& version, const Value& eventId, const Value& component,
                                              const Value& name, const Value& userId, const Value& allianceId) {
            onViewLeaderRewards(version, eventId, component, name, userId, allianceId);
        });
        onClick("tab_type", [this] { showTypeHistory(); });
        // The counts only add tabs, so the first history is requested without waiting for them. If
        // they fail, the page keeps its one tab.
        GameEvents::getEventHistoryCountForCategory(&document(),
                                                    guard([this](const Value& counts) { showCategories(counts); }), {});
        showTypeHistory();
    }

    void select(std::string_view tab) {
        for (const std::string& id : _tabs)
            setClass(id, "selected", id == tab);
        // The type tab is part of the page and never enters _tabs, so it is set on its own.
        setClass("tab_type", "selected", tab == "tab_type");
    }

    void showTypeHistory() {
        select("tab_type");
        // The province given to the page wins, then the player's event province, then 0.
        const int province = param("p_info"_k)["province_id"_k].integer(GameEvents::GetEventProvinceID().value_or(0));
        GameEvents::getEventHistory(&document(), _eventType, province,
                                    guard([this](const Value& reply) { showTable(_eventType, entriesOf(reply)); }),
                                    guard([this] { setVisible("history_failed", true); }));
    }

    void showCategories(const Value& counts) {
        for (const auto& [category, count] : counts.fields()) {
            // A category without past runs gets no tab.
            if (count.number() <= 0)
                continue;
            const std::string id = "tab_category_" + category;
            _tabs.push_back(id);
            append("history_tabs", markup("<div id='{}' class='tab'><val>{}</val></div>", id,
                                          Localizator::Localize("event_history_category_tab",
                                                                {{"category", category}, {"count", count.integer()}})));
            // The id and category are captured by copy, because the handler runs long after this
            // loop has ended.
            onClick(id, [this, id, category] {
                select(id);
                GameEvents::getEventHistoryForCategory(
                    &document(), category,
                    guard([this](const Value& reply) { showTable(GameEvents::kIsSoloEvent, entriesOf(reply)); }), {});
            });
        }
    }

    void showTable(int eventType, const Value& entries) {
        setVisible("history_failed", false);
        setVisible("no_history", entries.empty());
        // Both are cleared first, so that at most one table is held and a change from one kind to
        // the other leaves nothing of the old one behind.
        _kingdomTable = nullptr;
        _table = nullptr;
        if (eventType == GameEvents::kIsProvinceEvent)
            _kingdomTable = make<KingdomEventHistoryTable>(document(), eventType, entries);
        else
            _table = make<EventHistoryTable>(document(), eventType, entries);
    }

    // The published function passes six arguments; the user and alliance ids are not needed for
    // the request. The version and name are not sent either, but travel with the callback into the
    // popup.
    void onViewLeaderRewards(const Value& version, const Value& eventId, const Value& component, const Value& name,
                             const Value&, const Value&) {
        GameEvents::getAllEventLBPayouts(
            &document(), eventId.integer(), component.integer(), guard([version, name](const Value& payouts) {
                Popup::LoadModal(EventScreens::kHistoryRewards,
                                 {{"payouts", payouts}, {"leader_name", name}, {"version", version}});
            }),
            {});
    }

    int _eventType = 0;
    std::vector<std::string> _tabs;
    Ref<EventHistoryTable> _table;
    Ref<KingdomEventHistoryTable> _kingdomTable;
};

/// The prizes that a run paid by place.
class HistoryRewardsPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        closeOnClick("ok");
        setText("rewards_leader", param("leader_name"_k).text());
        // The parameter is the whole payout answer, which keeps its list under a key of the same
        // name; hence the double lookup.
        for (const Value& payout : param("payouts"_k)["payouts"_k].items()) {
            Markup icons;
            for (const Value& prize : payout["prizes"_k].items())
                icons += markup("<div class='prize_icon'>{}</div>",
                                ItemDenom::GenerateRML(prize["uid"_k].view(), ItemDenom::Background::Own,
                                                       prize["count"_k].number()));
            append(
                "rewards_list",
                markup("<div class='row'><div class='grow'><val>{}</val></div><div class='prize_row'>{}</div></div>",
                       GameEvents::formatPlacementTitle("solo", payout["low"_k].integer(), payout["high"_k].integer(),
                                                        "gameevents_placement_title", 0, false),
                       icons));
        }
    }
};

} // namespace

void RegisterEventHistoryScreens() {
    Documents::Register<EventHistoryPage>(EventScreens::kHistory);
    Documents::Register<HistoryRewardsPopup>(EventScreens::kHistoryRewards);
}

} // namespace veldrane
