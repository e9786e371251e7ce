/*
 * Builds the points page of an event and the popup that lists what a payout brought. The page
 * reads its event from the document's parameters, fills the fixed parts once while loading, then
 * redraws score, tiers, actions and leaderboard prizes together when a details fetch answers, the
 * events are updated or another tier tab is chosen. Each redraw reads the event record again under
 * the current tier type, so the page holds no score of its own. The full prize list of a solo
 * event stays outside that cycle and is fetched on a tap. Both documents draw prizes through the
 * same cell helper.
 */
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/timers/CountDownTimer.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/events/GameEventsHelper.h"
#include "game/events/GameEventsV2Util.h"
#include "game/events/screens/EventScreens.h"
#include "game/items/icons/ItemDenom.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

// The points pages of an event, and the popup of what a payout brought.

namespace veldrane {
namespace {

/// How often an open points page asks for the score; answers within a few seconds come from the record.
constexpr double kRefreshSeconds = 3;

/// The prize cells of a tier or a payout: either entries of five values or records with `uid` and `count`.
Markup prizeCells(const Value& prizes, const Value& linked = {}) {
    Markup cells;
    const auto cell = [&](std::string_view uid, const std::string& name, const std::string& quantity,
                          const Value& image) {
        // A non-empty image text wins over the uid. The records path below passes no image, so its
        // icons come from the uid alone.
        const Markup icon = image.isText() && !image.view().empty() ? ItemDenom::ForceItemImage(image.view())
                                                                    : ItemDenom::GenerateRML(uid);
        cells +=
            markup("<div class='prize_cell'><div class='prize_icon'>{}</div>"
                   "<p class='prize_name small'><val>{}</val></p><p class='prize_count small'><val>{}</val></p></div>",
                   icon, name, quantity);
    };
    // One keyed table among the entries is enough to treat the whole value as records. An entry
    // that is itself a list does not count, so [uid, 1] keeps to the second loop while {uid,
    // count} takes the first.
    bool records = false;
    for (const Value& prize : prizes.items())
        records = records || (prize.isTable() && !prize.isList());
    // Only this path knows linked prizes, so a linked table sends the prizes through it whatever
    // form they have, even when they are empty.
    if (records || linked.isTable()) {
        for (const Value& row : GameEventsHelper::GetPrizeData(prizes, linked).items()) {
            // A row whose item does not resolve still gets its cell, with an empty uid but with
            // its name and count.
            const Ref<StaticData> item = row["item"_k].as<StaticData>();
            cell(item ? std::string_view(item->uid()) : std::string_view(), row["name"_k].text(),
                 "x" + GameEventsV2EventDetailsVariant::formatValue(row["count"_k].number()), {});
        }
        return cells;
    }
    for (const Value& prize : prizes.items()) {
        // An entry for which the helper yields nothing is left out, so there can be fewer cells
        // than prizes.
        const Value shown = GameEventsV2Util::GetPrizeData(prize);
        if (shown.isPresent())
            cell(shown["item_uid"_k].view(), shown["item_name"_k].text(), shown["quantity_strings"_k].text(),
                 shown["item_image"_k]);
    }
    return cells;
}

// Serves the ordinary and the kingdom document alike; the event's type, not the document, decides
// which behaviour applies. The handlers use _event without testing it, which holds because onLoad
// attaches them only after it has found an event.
class EventPointsPage final : public DocumentController {
    void onLoad() override {
        _event = param("event"_k).as<GameEventRecord>();
        _controller = param("controller"_k).as<GameEventsDetailsController>();
        publish("getTopTitle", [] { return "event_details_title"; });
        // Without an event the page stops here with its title published: no handler, timer or
        // drawing below may run, as they all read the event.
        if (!_event)
            return;
        // A province event has solo and alliance tiers and starts on the solo ones. Other events
        // pass an empty tier type to the same queries.
        _kingdom = _event->getEventType() == GameEvents::kIsProvinceEvent;
        _tierType = _kingdom ? "solo_tiers" : "";
        if (const Value heading = param("event_heading_text_key"_k); heading.isText())
            setLocalizedText("event_heading", heading);
        _event->loadDisplayName(&document(), guard([this](const std::string& name) { setText("event_name", name); }),
                                {});
        _event->loadBannerImage(&document(),
                                guard([this](const std::string& image) { setImage("event_banner", image); }), {});
        // An event without a heading name clears the text.
        setText("event_category_heading", _event->getHeadingName().value_or(""));
        // The countdown is made only where the document has a place for it. The remaining time is
        // held at zero or more: an event that ended 40 seconds ago starts its timer at 0, not at
        // -40.
        if (const Ref<rml::Element> time = document().GetElementById("event_countdown"))
            make<CountDownTimer>(time, std::max(0.0, _event->getEndTime() - serverTime()), [] {
                ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventTimerExpiredNotification);
            });
        // A solo run also keeps its whole prize list, every place and not only the top ones, asked for on demand.
        _solo = _event.as<GameEventSolo>();
        // The cast leaves _solo null for an event of another kind, and the button to the full list
        // is hidden then.
        setVisible("all_prizes_btn", _solo != nullptr);
        onClick("all_prizes_btn", [this] { showAllLeaderboardPrizes(); });
        onClick("all_prizes_close", [this] { setVisible("all_prizes_panel", false); });
        onClick("leaderboard_btn",
                [this] { pushDocument(EventScreens::kLeaderboards, {{"event_id", _event->getEventId()}}); });
        setVisible("history_btn", GameEventsV2EventDetailsVariant::SHOW_HISTORY_TAB);
        // The history opens for the event's type rather than for this one event, and p_info is
        // handed on as this page received it.
        onClick("history_btn", [this] {
            pushDocument(EventScreens::kHistory,
                         {{"event_type", _event->getEventType()}, {"p_info", param("p_info"_k)}});
        });
        onClick("tab_solo_tiers", [this] { chooseTiers("solo_tiers"); });
        onClick("tab_alliance_tiers", [this] { chooseTiers("alliance_tiers"); });
        observe(GameEvents::kGameEventsUpdatedNotification, [this] { show(); });
        // The failure callback is empty, so a fetch that fails leaves the last drawing in place
        // and the next round tries again.
        every(kRefreshSeconds, [this] { _event->fetchDetails(&document(), guard([this] { show(); }), {}); });
        onClose([this] {
            if (_controller)
                _controller->uninitialize();
        });
        // The teams are drawn this once; the periodic redraw in show does not touch them.
        showTeams();
        show();
    }

    // Asks the server for nothing: the record is read again under the new type. Both tabs are
    // compared with the same string, so one selection always clears the other.
    void chooseTiers(std::string tierType) {
        _tierType = std::move(tierType);
        setClass("tab_solo_tiers", "selected", _tierType == "solo_tiers");
        setClass("tab_alliance_tiers", "selected", _tierType == "alliance_tiers");
        show();
    }

    void showTeams() {
        if (!_kingdom)
            return;
        removeChildren("kvk_teams");
        // The fields map a province to its team number, which serves both as the class suffix and
        // in the label: team 2 gives the class team_2.
        for (const auto& [province, team] : _event->field("province_teams"_k).fields())
            append("kvk_teams", markup("<div class='kvk_team team_{}'><val>{}</val></div>", team.integer(),
                                       Localizator::Localize("kvk_province_team",
                                                             {{"province", province}, {"team", team.integer()}})));
    }

    void show() {
        // Read once a redraw and handed on, so that the reached tiers, the bar and the rest row of
        // the actions all rest on the same number.
        const double score = _event->getCurrentUserScoreWithMap(_tierType);
        setText("event_score", GameEventsV2EventDetailsVariant::formatValue(score));
        showTiers(score);
        showActions(score);
        showLeaderboardPrizes();
    }

    void showTiers(double score) {
        // The rows are numbered from 1 on every redraw, so the old ones must go first or ids such
        // as tier_1 would occur twice.
        removeChildren("tier_list");
        const Value tiers = _event->getPrizes(_tierType);
        double top = 0;
        int number = 0;
        for (const Value& tier : tiers.items()) {
            ++number;
            const double points = tier["points"_k].number();
            // The highest mark is the full length of the bar; taking the maximum means that the
            // tiers need not come sorted.
            top = std::max(top, points);
            const bool reached = score >= points;
            const std::string id = "tier_" + std::to_string(number);
            append("tier_list",
                   markup("<div id='{}' class='tier{}'><img class='tier_chest' src='{}'/>"
                          "<p class='small'><val>{}</val></p></div>",
                          id, reached ? " reached" : "",
                          reached ? EventPointsBarVariant::tier_opened_img : EventPointsBarVariant::tier_closed_img,
                          GameEventsV2EventDetailsVariant::formatValue(points)));
            // The tier and its number are captured by copy, because the loop's variables are gone
            // when the player taps.
            if (EventPointsBarVariant::tier_rewards_on_click)
                onClick(id, [this, tier, number] { showTierRewards(tier, number); });
        }
        // With marks 100, 500 and 1000, a score of 250 fills 25% and a score of 1200 stays at
        // 100%. Without tiers, or with marks of zero only, top is 0 and the width is 0 instead of
        // a division by zero.
        setProperty("points_fill", "width", std::to_string(top > 0 ? std::min(100.0, 100 * score / top) : 0) + "%");
        setVisible("no_tiers", tiers.empty());
    }

    void showTierRewards(const Value& tier, int number) {
        setText("tier_rewards_title", Localizator::Localize("event_tier_rewards_title", {{"tier", number}}));
        // A tier names its prizes in the singular or in the plural. The singular wins when
        // present, and the linked prizes are read under the same form.
        setMarkup("tier_rewards", tier["prize"_k].isPresent() ? prizeCells(tier["prize"_k], tier["linked_prize"_k])
                                                              : prizeCells(tier["prizes"_k], tier["linked_prizes"_k]));
        setVisible("tier_rewards_panel", true);
    }

    /// One row a scoring action; points the player has outside every action (a lesson's head start) get a row of their
    /// own, so that the rows add up to the player's points.
    void showActions(double score) {
        removeChildren("action_list");
        double listed = 0;
        for (const Value& action : _event->getActions(_tierType).items()) {
            listed += GameEvents::GetCurrentUserScoreForAction(*_event, action);
            const std::string rule = action["rule"_k].text();
            // The part of the rule before its first colon picks the action's text: "build:3" gives
            // "build". Without a colon, find returns npos and substr keeps the whole rule.
            const std::string name = rule.substr(0, rule.find(':'));
            append("action_list",
                   markup("<div class='row action_row'><div class='grow'>{}</div>"
                          "<div class='action_points'><val>{}</val></div><div class='action_mine "
                          "gold'><val>{}</val></div></div>",
                          "event_action_" + name,
                          Localizator::Localize(
                              action["points"_k].number() == 1 ? "event_action_point" : "event_action_points",
                              {{"points", GameEventsV2EventDetailsVariant::formatValue(action["points"_k].number())}}),
                          GameEventsV2EventDetailsVariant::formatValue(
                              GameEvents::GetCurrentUserScoreForAction(*_event, action))));
        }
        // With 1250 points and actions worth 900 and 300, the extra row shows 50. A difference
        // below one point is ignored, so fractions make no row, and the alliance tiers never get
        // one.
        if (_tierType != "alliance_tiers" && score - listed >= 1)
            append("action_list",
                   markup("<div class='row action_row'><div class='grow'>{}</div>"
                          "<div class='action_points'></div><div class='action_mine gold'><val>{}</val>"
                          "</div></div>",
                          "event_action_other", GameEventsV2EventDetailsVariant::formatValue(score - listed)));
    }

    void showLeaderboardPrizes() {
        removeChildren("leaderboard_prizes");
        int tier = 0;
        for (const Value& range : _event->getTopLeaderboardPrizes(_tierType).items()) {
            // Counts the ranges from 1, for the placement title.
            ++tier;
            const std::string title = GameEvents::formatPlacementTitle(
                _event->getEventTypeName(), range["low_placement"_k].integer(), range["high_placement"_k].integer(),
                "gameevents_placement_title", tier, false);
            // A reward given as a bare uid is wrapped as a list holding the one entry [uid, 1],
            // which prizeCells reads as a single prize. Any other form is passed on unchanged.
            const Value reward = range["lb_reward_items_uid"_k];
            append("leaderboard_prizes",
                   markup("<div class='row'><div class='grow'><val>{}</val></div><div class='prize_row'>{}</div></div>",
                          title,
                          reward.isText() ? prizeCells(Value::list({Value::list({reward, 1})})) : prizeCells(reward)));
        }
    }

    void showAllLeaderboardPrizes() {
        if (!_solo)
            return;
        // The whole waiting state is set before the request goes out, so that the answer has the
        // last word on what is visible however early it comes. The panel is shown before the page
        // scrolls to its heading.
        removeChildren("all_prizes_list");
        setVisible("all_prizes_failed", false);
        setVisible("all_prizes_loading", true);
        setVisible("all_prizes_panel", true);
        bringAllPrizesIntoView();
        _solo->fetchAllLeaderboardPrizes(&document(), guard([this](const Value& ranges) {
            setVisible("all_prizes_loading", false);
            // Cleared again although the tap did so: after two quick taps two answers can arrive,
            // and the second would otherwise add its rows below the first's.
            removeChildren("all_prizes_list");
            int row = 0;
            for (const Value& range : ranges.items()) {
                ++row;
                const std::string title = GameEvents::formatPlacementTitle(
                    _event->getEventTypeName(), range["low"_k].integer(), range["high"_k].integer(),
                    "gameevents_placement_title", row, false);
                append("all_prizes_list",
                       markup("<div id='all_prizes_row_{}' class='row'><div class='grow'><val>{}</val></div>"
                              "<div class='prize_row'>{}</div></div>",
                              row, title, prizeCells(range["prizes"_k], range["linked_prizes"_k])));
            }
            // The row count also tells an empty answer, which gets its own text apart from the
            // failure below.
            setVisible("all_prizes_empty", row == 0);
        }),
                                         guard([this] {
                                             // Nothing is kept of a failed answer, so the next tap asks again.
                                             setVisible("all_prizes_loading", false);
                                             setVisible("all_prizes_failed", true);
                                         }));
    }

    // The list opens below the page's other sections: it is scrolled up to its heading.
    void bringAllPrizesIntoView() {
        if (const Ref<rml::Element> heading = document().GetElementById("all_prizes_heading"))
            heading->ScrollIntoView();
    }

    Ref<GameEventRecord> _event;
    // The same record as _event, seen as a solo event; null for other kinds.
    Ref<GameEventSolo> _solo;
    // May be null, so closing the page tests it before the call.
    Ref<GameEventsDetailsController> _controller;
    bool _kingdom = false;
    // Empty, "solo_tiers" or "alliance_tiers"; it goes with every query for score, tiers, actions
    // and leaderboard prizes.
    std::string _tierType;
};

/// What a payout brought: the event, the place and the prizes.
class EventPrizesPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("ok");
        closeOnClick("close");
        const Ref<GameEventRecord> event = param("event"_k).as<GameEventRecord>();
        // The event only supplies the name. Without it the rank, tier and prizes are still shown.
        if (event)
            event->loadDisplayName(&document(),
                                   guard([this](const std::string& name) { setText("prize_event_name", name); }), {});
        // Rank and tier are each optional; for a missing one the popup leaves the document's own
        // text untouched.
        if (const Value rank = param("rank"_k); rank.isPresent())
            setText("prize_rank", Localizator::Localize("gameevents_payout_rank", {{"rank", rank.integer()}}));
        if (const Value tier = param("tier"_k); tier.isPresent())
            setText("prize_tier", Localizator::Localize("gameevents_payout_tier", {{"tier", tier.integer()}}));
        setMarkup("prize_list", prizeCells(param("prizes"_k), param("linked_prizes"_k)));
    }
};

} // namespace

void RegisterEventPointsScreens() {
    Documents::Register<EventPointsPage>(GameEventsDetailsController::kPointsDocument);
    Documents::Register<EventPointsPage>(GameEventsDetailsController::kKingdomPointsDocument);
    Documents::Register<EventPrizesPopup>(GameEvents::kPrizesPopup);
}

} // namespace veldrane
