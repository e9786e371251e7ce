/*
 * Builds the two tables of past event runs, one for solo and alliance events and one for kingdom
 * events, both inside the same page container. Row 0 is a tip, the last row is a spacer, and the
 * run at entry i sits in row i + 1. Each constructor measures sample markup once, and row heights
 * are then computed from the leader counts in the entries, without building the row. The cell data
 * objects fill the cells later, so the number of lines they append has to agree with the number
 * the height methods counted.
 */
#include "game/events/history/EventHistoryTable.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/events/GameEvents.h"

namespace veldrane {
namespace {

constexpr std::string_view kContainer = "event_history_page";
constexpr std::string_view kEventRow = "event_history_row";
constexpr std::string_view kKingdomRow = "kingdom_event_history_row";
constexpr std::string_view kTip = "event_history_tip";

Ref<rml::Element> container(rml::Document& document) {
    return document.GetElementById(kContainer);
}

/// The key of a component's winners in `leaders_info`: its number plus one.
Key componentKey(int component) {
    // The component must be 0, 1 or 2, because it indexes the array without a check; component 2
    // gives the key "3".
    static constexpr std::array<std::string_view, 3> kKeys{"1", "2", "3"};
    return Key(kKeys[static_cast<std::size_t>(component)]);
}

Markup tipRml(std::string_view key, std::string_view style = "history_tip") {
    return markup("<h3 class='{}'>{}</h3>", style, key);
}

// One leader as displayed, independent of the table it comes from; both tables fill it and lineRml
// turns it into markup.
struct LeaderLine {
    int rank = 0;
    std::string name;
    /// Empty to hide the kingdom.
    std::optional<std::string> kingdom;
    /// Whether the reward cell opens the leader's rewards.
    bool rewards = true;
    // Keeps the button's class and adds "invisible", where noWinner replaces it with "hide";
    // kingdom lines use this.
    bool invisibleRewardButton = false;
    bool noWinner = false;
};

// Ranks 1 to 3 get an icon and an empty rank text, so rank 2 uses "rank2_icon.png", while rank 4
// hides the icon and prints "4)". A line without a winner hides both, whatever its rank.
Markup lineRml(const LeaderLine& line) {
    const bool imaged = line.rank >= 1 && line.rank <= 3 && !line.noWinner;
    const Markup name = line.noWinner ? markup("<h3 class='center_text'>kingdom_event_no_winner_text</h3>")
                                      : markup("<val>{}</val>", line.name);
    const Markup kingdom =
        line.kingdom
            ? markup("<val>{}</val>", Localizator::Localize("event_history_kingdom_text", {{"kingdom", *line.kingdom}}))
            : Markup();
    // noWinner is tested first, so it wins over invisibleRewardButton when both are set.
    const std::string viewReward =
        line.noWinner ? "hide" : (line.invisibleRewardButton ? "view_rewards_btn invisible" : "");
    // The arguments fill the placeholders by position, so a new cell needs its argument at the
    // same place in the list. The id built from the rank is the one appendLine searches for when
    // it binds the click.
    return markup("<component src='gemeevents_history_reward_cell'>"
                  "<data name='rank_icon' class='{}' src='{}'/>"
                  "<data name='event_leader_rank' class='{}'><val>{}</val></data>"
                  "<data name='event_leader_name'>{}</data>"
                  "<data name='event_province' class='{}'/>"
                  "<data name='event_province_name'>{}</data>"
                  "<data name='history_reward_cell' id='view_reward_btn_{}' class='{}'/>"
                  "<data name='event_leader_viewreward' class='{}'/>"
                  "</component>",
                  imaged ? "" : "hide", imaged ? "rank" + std::to_string(line.rank) + "_icon.png" : "",
                  imaged || line.noWinner ? "hide" : "", imaged ? "" : std::to_string(line.rank) + ")", name,
                  line.kingdom ? "" : "hide", kingdom, line.rank, line.rewards ? "" : "content_table_cell", viewReward);
}

/// What a reward cell hands the page: never spliced into script, always passed as values.
struct RewardArguments {
    // A Value because the two tables pass different kinds: the solo and alliance table an integer,
    // the kingdom table text.
    Value version;
    std::string eventId;
    int component = 0;
    std::string name;
    std::string userId;
    std::string allianceId;
};

// Adds the line at the end of the list and, when reward arguments are given, makes its reward cell
// clickable. Without them the line is display only.
void appendLine(rml::Element& list, const LeaderLine& line, const std::optional<RewardArguments>& reward) {
    const Ref<rml::Element> added = list.AppendChildFromRML(lineRml(line));
    if (!added || !reward)
        return;
    // The search starts at the line just added, not at the list, because ids built from the rank
    // repeat between runs and between the lists of one run.
    const Ref<rml::Element> cell = added->GetElementById("view_reward_btn_" + std::to_string(line.rank));
    if (!cell)
        return;
    // The handler outlives this call, so it keeps its own copy of the arguments. It holds the
    // document weakly, since a strong reference stored in one of the document's own elements could
    // keep the document alive.
    cell->BindEvent("click",
                    [document = Weak<rml::Document>(list.GetOwnerDocument().get()), args = *reward](rml::Event&) {
                        callScript(document.lock(), "onViewLeaderRewards"_k, args.version, args.eventId,
                                   std::to_string(args.component), args.name, args.userId, args.allianceId);
                    });
}

/// Empties what a recycled cell showed of another run.
void clearRow(rml::Element& cell, std::string_view timeId, std::initializer_list<std::string_view> lists) {
    // Ids that the cell does not contain are skipped.
    if (const Ref<rml::Element> time = cell.GetElementById(timeId))
        time->SetInnerText("");
    for (const std::string_view id : lists) {
        if (const Ref<rml::Element> list = cell.GetElementById(id))
            list->RemoveAllChildren();
    }
}

// Writes "start - end" only when both times are present. Otherwise the text is left as it was,
// which is why clearRow has to run first on a recycled cell.
void setTimes(rml::Element& cell, std::string_view timeId, const Value& run) {
    const Value start = run["start_time"_k];
    const Value end = run["end_time"_k];
    if (start.isPresent() && end.isPresent())
        if (const Ref<rml::Element> time = cell.GetElementById(timeId))
            time->SetInnerText(start.text() + " - " + end.text());
}

// Measures the spacer on the first call and stores the result in the caller's field, so later
// calls don't build the markup again. Without a list the height is 0.
double spacerHeight(std::optional<double>& kept, rml::Element* list) {
    if (!kept)
        kept = list ? TableView::generateElementHeight(TableSpacerCell::rml(), *list) : 0;
    return *kept;
}

// A line used only for measuring: rank 1, so that it includes the rank icon, and no kingdom.
Markup sampleLine(std::string_view name) {
    return lineRml({.rank = 1, .name = std::string(name)});
}

} // namespace

// The table of solo and alliance events.

std::optional<int> EventHistoryTable::LineComponent(int eventType) {
    // Both the row height and the filling of the row depend on this answer. With no component, a
    // row keeps its empty height and lists no leaders.
    const int component = GameEvents::getComponentFromType(eventType);
    if (component == GameEvents::kSoloEventComponent || component == GameEvents::kAllianceEventComponent)
        return component;
    return std::nullopt;
}

// Event types without a case of their own share the solo tip. The same key is used to measure the
// tip and to show it, so the two match.
std::string_view EventHistoryTable::TipKey(int eventType) {
    switch (eventType) {
    case GameEvents::kIsAllianceEvent: return "allianceevents_history_tip";
    case GameEvents::kIsPVEBossSoloEvent: return "pvebossevents_history_tip";
    case GameEvents::kIsInfernoSoloEvent: return "infernoevent_history_tip";
    case GameEvents::kIsLotteryEvent: return "lottery_history_tip";
    default: return "soloevents_history_tip";
    }
}

// Serves both for measuring, with sample lines, and for the real cell, with none.
// EventHistoryCellData finds the icon, the time and the leader table by the ids given here, so
// they must be changed together.
Markup EventHistoryTable::RowRml(bool withIcon, const Markup& lines) {
    return markup("<div class='history_cell'>"
                  "<div class='history_title_container title_container light_text'>"
                  "<img id='history_global_icon' class='{}' src='global_events_icon.png'/>"
                  "<span class='history_title'>event_general_text</span>"
                  "<span id='event_startend_time' class='history_time'></span></div>"
                  "<p class='history_text'>event_history_text</p>"
                  "<div id='event_leader_table' class='history_cell_container'>{}</div></div>",
                  withIcon ? "title_icon" : "hide", lines);
}

// The two extra rows are the tip and the spacer: 3 entries give 5 rows, with the runs in rows 1 to
// 3. The base class is initialised before the members, so the size is read before the entries are
// moved away.
EventHistoryTable::EventHistoryTable(rml::Document& document, int eventType, Value entries)
    : TableView(container(document), Markup(), static_cast<int>(entries.size()) + 2), _eventType(eventType),
      _entries(std::move(entries)) {
    if (const Ref<rml::Element> list = container(document)) {
        _emptyRowHeight = generateElementHeight(RowRml(false, {}), *list);
        // The height of one line is the difference between a row with one sample line and an empty
        // row: 120 against 80 would give 40.
        _lineHeight = generateElementHeight(RowRml(true, sampleLine("Empire name")), *list) - _emptyRowHeight;
        _tipHeight = generateElementHeight(tipRml(TipKey(eventType)), *list);
    }
    // Comes last because cellHeightForRowAtIndex reads the heights measured above, and a virtual
    // call from the base constructor would not reach this class's override.
    updateCellPositions();
}

double EventHistoryTable::cellHeightForRowAtIndex(int index) {
    const int count = static_cast<int>(_entries.size());
    if (index == 0)
        return _tipHeight;
    if (index == count + 1) {
        // The spacer is measured in the list that holds the tip cell, so the cell's parent is used
        // when that cell exists.
        const Ref<rml::Element> list = getCellAtIndex(0) ? getCellAtIndex(0)->GetParentNode() : nullptr;
        return spacerHeight(_spacerHeight, list.get());
    }
    const std::optional<int> component = LineComponent(_eventType);
    const Value leaders = _entries.at(static_cast<std::size_t>(index - 1))["leaders_info"_k];
    if (!component || !leaders.isTable())
        return _emptyRowHeight;
    // With an empty row of 80, a line of 40 and a leader_count of 5, the row is 80 + 5 * 40 = 280
    // high. The count is read from the entry rather than taken from the leaders themselves, so it
    // must equal the number of leaders that formatCell lists.
    return _emptyRowHeight + leaders[componentKey(*component)]["leader_count"_k].number() * _lineHeight;
}

// Uses the same row layout as the height method. An index outside the table gives null.
Ref<CellData> EventHistoryTable::cellForRowAtIndex(int index) {
    const int count = static_cast<int>(_entries.size());
    if (index == 0)
        return make<EventHistoryTipCell>(tipRml(TipKey(_eventType)));
    if (index >= 1 && index <= count)
        return make<EventHistoryCellData>(_eventType, _entries.at(static_cast<std::size_t>(index - 1)));
    if (index == count + 1)
        return make<TableSpacerCell>();
    return nullptr;
}

void EventHistoryTipCell::formatCell(int, rml::Element& cell) {
    SetCellType(cell, kTip, _rml);
}

void EventHistoryCellData::formatCell(int, rml::Element& cell) {
    const Value run = _entry["event_info"_k];
    // A run without its info table or event id is shown as an empty cell.
    if (!run.isTable() || run["event_id"_k].isAbsent()) {
        SetCellType(cell, "empty", Markup());
        return;
    }
    SetCellType(cell, kEventRow, EventHistoryTable::RowRml(false, {}));
    // A recycled cell may still hold another run's leaders, and appendLine only adds, so without
    // this the new lines would follow the old ones.
    clearRow(cell, "event_startend_time", {"event_leader_table"});
    setTimes(cell, "event_startend_time", run);
    const bool global = run["is_global_event"_k].integer() == GameEvents::kIsGlobalEvent;
    // The class is set in both cases, because a recycled cell may carry the other one.
    if (const Ref<rml::Element> icon = cell.GetElementById("history_global_icon"))
        icon->SetClassNames(global ? "title_icon" : "hide");

    const std::optional<int> component = EventHistoryTable::LineComponent(_eventType);
    const Ref<rml::Element> list = cell.GetElementById("event_leader_table");
    const Value leaders = _entry["leaders_info"_k];
    if (!component || !list || !leaders.isTable())
        return;
    const Value winners = leaders[componentKey(*component)]["leaders"_k];
    int position = 0;
    for (const Value& leader : winners.items()) {
        ++position;
        // The prize tier takes precedence over the position, so leaders may share a rank. With
        // tiers 1, 1 and none, the three lines get ranks 1, 1 and 3, as the position advances for
        // each leader. The kingdom is shown only for global events.
        const LeaderLine line{.rank = leader["prize_tier"_k].isPresent() ? leader["prize_tier"_k].integer() : position,
                              .name = leader["name"_k].text(),
                              .kingdom = global ? std::optional(leader["province"_k].text()) : std::nullopt};
        appendLine(*list, line,
                   RewardArguments{.version = run["version"_k].integer(),
                                   .eventId = run["event_id"_k].toString(),
                                   .component = *component,
                                   .name = line.name,
                                   .userId = std::to_string(leader["user_id"_k].integer64()),
                                   .allianceId = std::to_string(leader["alliance_id"_k].integer64())});
    }
}

// The table of kingdom events.

Markup KingdomEventHistoryTable::RowRml(std::string_view time, const Markup& kingdomLines) {
    // Only the kingdom list takes lines here, which is enough to measure one. The real cell starts
    // with three empty lists, and formatCell fills them by their ids.
    return markup("<div class='history_cell'>"
                  "<div class='history_title_container title_container light_text'>"
                  "<span class='history_title'>event_general_text</span>"
                  "<span id='kingdomevent_time' class='history_time'><val>{}</val></span></div>"
                  "<h3 class='history_section'>kingdom_event_top_kingdom_title</h3>"
                  "<div id='top_kingdom_table' class='history_cell_container'>{}</div>"
                  "<h3 class='history_section'>kingdom_event_top_alliance_title</h3>"
                  "<div id='top_alliance_table' class='history_cell_container'></div>"
                  "<h3 class='history_section'>kingdom_event_top_player_title</h3>"
                  "<div id='top_player_table' class='history_cell_container'></div></div>",
                  time, kingdomLines);
}

KingdomEventHistoryTable::KingdomEventHistoryTable(rml::Document& document, int eventType, Value entries)
    : TableView(container(document), Markup(), static_cast<int>(entries.size()) + 2), _eventType(eventType),
      _entries(std::move(entries)) {
    if (const Ref<rml::Element> list = container(document)) {
        _emptyRowHeight = generateElementHeight(RowRml({}, {}), *list);
        // The sample has a full time text and a wide name, so the difference from the empty row
        // includes any height these add.
        _lineHeight = generateElementHeight(
                          RowRml("3/11/2013 02:00 - 3/11/2013 02:00", sampleLine("WWWWWWWWWWWWWWWWWWWW")), *list) -
                      _emptyRowHeight;
        // Measured in a style of its own, as the tip has always been.
        _tipHeight = generateElementHeight(tipRml("kingdom_event_history_tip", "history_tip1"), *list);
    }
    updateCellPositions();
}

double KingdomEventHistoryTable::cellHeightForRowAtIndex(int index) {
    const int count = static_cast<int>(_entries.size());
    if (index == 0)
        return _tipHeight;
    if (index == count + 1) {
        const Ref<rml::Element> list = getCellAtIndex(0) ? getCellAtIndex(0)->GetParentNode() : nullptr;
        return spacerHeight(_spacerHeight, list.get());
    }
    const Value leaders = _entries.at(static_cast<std::size_t>(index - 1))["leaders_info"_k];
    if (_eventType != GameEvents::kIsProvinceEvent || !leaders.isTable())
        return _emptyRowHeight;
    // Adds up the lines of the three lists. A list that is present but has no leaders counts as
    // one, for the "no winner" line that formatCell puts there, while an absent list counts as
    // none. Leader counts of 0, 3 and 5 give 1 + 3 + 5 = 9 lines.
    double lines = 0;
    for (int component = 0; component < 3; ++component) {
        const Value winners = leaders[componentKey(component)];
        if (winners.isPresent())
            lines += winners["leader_count"_k].number() <= 0 ? 1 : winners["leader_count"_k].number();
    }
    return _emptyRowHeight + lines * _lineHeight;
}

// Row 0 is the tip, rows 1 to count are runs and the next is the spacer; other indices give null.
Ref<CellData> KingdomEventHistoryTable::cellForRowAtIndex(int index) {
    const int count = static_cast<int>(_entries.size());
    if (index == 0)
        return make<KingdomEventHistoryTipCell>(_eventType);
    if (index >= 1 && index <= count)
        return make<KingdomEventHistoryCellData>(_eventType, _entries.at(static_cast<std::size_t>(index - 1)));
    if (index == count + 1)
        return make<TableSpacerCell>();
    return nullptr;
}

void KingdomEventHistoryTipCell::formatCell(int, rml::Element& cell) {
    SetCellType(cell, kTip, tipRml("kingdom_event_history_tip"));
}

void KingdomEventHistoryCellData::formatCell(int, rml::Element& cell) {
    // Indexed by component number, so the order matters. It is the reverse of the order on the
    // page, where kingdoms come first.
    static constexpr std::array<std::string_view, 3> kLists{"top_player_table", "top_alliance_table",
                                                            "top_kingdom_table"};
    const Value run = _entry["event_info"_k];
    if (!run.isTable() || run["event_id"_k].isAbsent()) {
        SetCellType(cell, "empty", Markup());
        return;
    }
    SetCellType(cell, kKingdomRow, KingdomEventHistoryTable::RowRml({}, {}));
    // All three lists are emptied before the early returns below, so a run without leaders doesn't
    // show those of another.
    clearRow(cell, "kingdomevent_time", {kLists[0], kLists[1], kLists[2]});
    setTimes(cell, "kingdomevent_time", run);
    const Value leaders = _entry["leaders_info"_k];
    // The same condition as in cellHeightForRowAtIndex, which reserves no space for lines in these
    // cases.
    if (!leaders.isTable() || _eventType != GameEvents::kIsProvinceEvent)
        return;
    for (int component = 0; component < 3; ++component) {
        const Value winners = leaders[componentKey(component)];
        if (winners.isAbsent())
            continue;
        if (!winners["leaders"_k].isTable())
            return;
        const Ref<rml::Element> list = cell.GetElementById(kLists[static_cast<std::size_t>(component)]);
        if (!list)
            continue;
        if (winners["leader_count"_k].number() <= 0) {
            // Fills the single line that the height method reserved for an empty list; with no
            // reward arguments, no click is bound.
            appendLine(*list, {.rank = 0, .rewards = false, .noWinner = true}, std::nullopt);
            continue;
        }
        const bool kingdoms = component == GameEvents::kProvinceEventComponent;
        // The rank is simply the place in the list; unlike the solo and alliance table, no prize
        // tier is read.
        int rank = 0;
        for (const Value& leader : winners["leaders"_k].items()) {
            ++rank;
            LeaderLine line{.rank = rank, .name = leader["name"_k].text()};
            // Kingdoms have no rewards to open, so their lines get no click and an invisible
            // button, and no kingdom beside the name.
            if (kingdoms) {
                line.rewards = false;
                line.invisibleRewardButton = true;
                appendLine(*list, line, std::nullopt);
                continue;
            }
            // Alliances and players always show their kingdom, whereas the other table does so
            // only for global events.
            line.kingdom = leader["province"_k].text();
            appendLine(*list, line,
                       RewardArguments{.version = run["version"_k].toString(),
                                       .eventId = run["event_id"_k].toString(),
                                       .component = component,
                                       .name = line.name,
                                       .userId = std::to_string(leader["user_id"_k].integer64()),
                                       .allianceId = std::to_string(leader["alliance_id"_k].integer64())});
        }
    }
}

} // namespace veldrane
