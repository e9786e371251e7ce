#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/lists/TableView.h"
#include "game/events/LeaderboardCategory.h"
#include "game/events/screens/EventScreens.h"

#include <iterator>

// The leaderboards: the province's players by power, kills, kill ratio and time played, the kingdom's alliances by
// power and kills, or an event's players by its points. The server ranks them; the page only shows its answer.

namespace veldrane {
namespace {

constexpr std::string_view kRowType = "leaderboard_row";

Markup rowRml() {
    return markup("<div class='leaderboard_cell'><div class='lb_rank'/><div class='lb_name grow'/>"
                  "<div class='lb_value'/></div>");
}

class LeaderboardRow final : public CellData {
public:
    LeaderboardRow(Value row, std::string valueType, bool mine)
        : _row(std::move(row)), _valueType(std::move(valueType)), _mine(mine) {}

    void formatCell(int, rml::Element& cell) override {
        SetCellType(cell, kRowType, rowRml());
        const Ref<rml::Element> root = cell.GetFirstChild();
        if (!root)
            return;
        root->SetClass("mine", _mine);
        const Value tag = _row["tag"_k];
        const std::string name =
            (tag.isText() && !tag.view().empty() ? "[" + tag.text() + "] " : "") + _row["name"_k].text();
        root->GetChild(0)->SetInnerText(_row["rank"_k].text());
        root->GetChild(1)->SetInnerText(name);
        root->GetChild(2)->SetInnerText(LeaderboardCategory::FormatValue(_valueType, _row["value"_k]).text());
    }

private:
    Value _row;
    std::string _valueType;
    bool _mine;
};

class LeaderboardTable final : public TableView {
public:
    /// The player's own row, or its alliance's, is the one at the place the server names as the player's.
    LeaderboardTable(const Ref<rml::Element>& list, Value rows, std::string valueType, Value myRank)
        : TableView(list, rowRml(), static_cast<int>(rows.size())), _rows(std::move(rows)),
          _valueType(std::move(valueType)), _myRank(std::move(myRank)) {}

    Ref<CellData> cellForRowAtIndex(int index) override {
        if (index < 0 || index >= static_cast<int>(_rows.size()))
            return nullptr;
        const Value row = _rows.at(static_cast<std::size_t>(index));
        const bool mine = _myRank.isNumber() && row["rank"_k].isNumber() && row["rank"_k].number() == _myRank.number();
        return make<LeaderboardRow>(row, _valueType, mine);
    }

private:
    Value _rows;
    std::string _valueType;
    Value _myRank;
};

/// The two groups of the overview's tabs, in their order: the players', then the alliances'.
constexpr int kGroups[] = {LeaderboardCategory::EMPIRE_LEADERBOARD_GROUP_ID,
                           LeaderboardCategory::ALLIANCE_LEADERBOARD_GROUP_ID};
constexpr std::string_view kGroupTitles[] = {"leaderboard_players", "leaderboard_alliances"};

std::vector<const LeaderboardCategory*> categoriesOf(int tabIndex) {
    if (tabIndex < 0 || tabIndex >= static_cast<int>(std::size(kGroups)))
        return {};
    return LeaderboardCategory::GetBy({.group_id = kGroups[tabIndex]});
}

/// The page opens on an overview of the categories, each with its leader, for the players or the alliances; a
/// category opens its full ranking on a page of its own. An event's points open straight in their ranking.
class LeaderboardPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return "leaderboards_title"; });
        publish("openCategory",
                [this](const Value& tab, const Value& index) { openCategory(tab.integer(), index.integer()); });
        if (const Value eventId = param("event_id"_k); eventId.isPresent()) {
            showRanking();
            setLocalizedText("leaderboard_title", "leaderboard_event_title");
            fetch({{"event_id", eventId.integer()}}, "count");
            return;
        }
        if (const Value uid = param("category"_k); uid.isPresent()) {
            const Value group = param("group_id"_k);
            const LeaderboardCategory* category = LeaderboardCategory::GetByKeyUid(group, uid);
            showRanking();
            if (!category) {
                setLocalizedText("no_rows", "leaderboard_error_unknown");
                setVisible("no_rows", true);
                return;
            }
            setLocalizedText("leaderboard_title", category->text("name"_k));
            fetch({{"leaderboard_key", category->leaderboard_key()}, {"group_id", category->group_id()}},
                  category->value_type());
            return;
        }
        // The tabs name the group, so the overview needs no title of its own.
        hide("leaderboard_title");
        hide("leaderboard_ranking");
        hide("my_row");
        for (std::size_t tab = 0; tab < std::size(kGroups); ++tab) {
            const std::string id = "lb_group_" + std::to_string(kGroups[tab]);
            append("leaderboard_tabs", markup("<div id='{}' class='tab'>{}</div>", id, localize(kGroupTitles[tab])));
            onClick(id, [this, tab] { chooseGroup(static_cast<int>(tab)); });
        }
        chooseGroup(0);
    }

    void showRanking() {
        hide("leaderboard_tabs");
        hide("leaderboard_overview");
    }

    /// The categories of the group in their order, each row filled with its leader once the server ranks it.
    void chooseGroup(int tabIndex) {
        for (std::size_t tab = 0; tab < std::size(kGroups); ++tab)
            setClass("lb_group_" + std::to_string(kGroups[tab]), "selected", static_cast<int>(tab) == tabIndex);
        removeChildren("leaderboard_overview");
        const int asked = ++_asked;
        const std::vector<const LeaderboardCategory*> categories = categoriesOf(tabIndex);
        for (std::size_t index = 0; index < categories.size(); ++index) {
            if (index > 0)
                append("leaderboard_overview", LeaderboardsCategoryVariant::getSpacerRml());
            const std::string slot = "lb_category_" + std::to_string(index);
            append("leaderboard_overview", markup("<div id='{}' class='lb_category'/>", slot));
            const LeaderboardCategory* category = categories[index];
            fillCategory(slot, tabIndex, static_cast<int>(index), *category, Value());
            netRequest(
                {.controller = "leaderboard",
                 .action = "get_leaderboard",
                 .params = {{"leaderboard_key", category->leaderboard_key()}, {"group_id", category->group_id()}},
                 .callback =
                     [this, asked, slot, tabIndex, index, category](const Value& reply) {
                         if (asked != _asked)
                             return;
                         const Value rows = reply["rows"_k];
                         const Value leader = rows.isTable() && !rows.empty() ? rows.at(0) : Value();
                         fillCategory(slot, tabIndex, static_cast<int>(index), *category, leader);
                     },
                 ._noqueue = true});
        }
    }

    /// A category without a leader yet shows its title alone.
    void fillCategory(const std::string& slot, int tabIndex, int index, const LeaderboardCategory& category,
                      const Value& leader) {
        const Ref<rml::Element> element = document().GetElementById(slot);
        if (!element)
            return;
        const Value tag = leader["tag"_k];
        const std::string shownTag = tag.isText() && !tag.view().empty() ? "[" + tag.text() + "]" : std::string();
        const Value rank = leader["alliance_rank"_k];
        const int crown = rank.isNumber() ? rank.integer() : 0;
        element->SetInnerRML(LeaderboardsCategoryVariant::getLeaderboardRowRml(
            tabIndex, index, localize(category.text("name"_k)), shownTag,
            leader["name"_k].isText() ? leader["name"_k].text() : std::string(),
            category.formatValue(leader["value"_k]), crown));
        // Only a leader who holds a place in an alliance wears its crown.
        if (crown < 1)
            for (const Ref<rml::Element>& icon : element->GetElementsByClassName("name_icon"))
                icon->SetClass("hide", true);
    }

    void openCategory(int tabIndex, int index) {
        const std::vector<const LeaderboardCategory*> categories = categoriesOf(tabIndex);
        if (index < 0 || index >= static_cast<int>(categories.size()))
            return;
        const LeaderboardCategory& category = *categories[static_cast<std::size_t>(index)];
        pushDocument(EventScreens::kLeaderboards, {{"group_id", category.group_id()}, {"category", category.uid()}});
    }

    void fetch(Value params, std::string valueType) {
        const int asked = ++_asked;
        // Until the places come, the page says they are on their way rather than stand empty.
        _table = nullptr;
        if (const Ref<rml::Element> list = document().GetElementById("leaderboard_list"))
            list->RemoveAllChildren();
        setLocalizedText("no_rows", "leaderboard_loading");
        setVisible("no_rows", true);
        setText("my_rank", "-");
        setText("my_value", "");
        netRequest({.controller = "leaderboard",
                    .action = "get_leaderboard",
                    .params = std::move(params),
                    .callback =
                        [this, asked, valueType](const Value& reply) {
                            if (asked == _asked)
                                show(reply, valueType);
                        },
                    ._noqueue = true});
    }

    void show(const Value& reply, const std::string& valueType) {
        const Value rows = reply["rows"_k].isTable() ? reply["rows"_k] : Value::list();
        const Value mine = reply["me"_k];
        // A place or a value of the wrong kind, or none, shows as the dash or as nothing.
        const std::string rank = mine["rank"_k].text();
        setText("my_rank", rank.empty() ? "-" : rank);
        setText("my_value", LeaderboardCategory::FormatValue(valueType, mine["value"_k]).text());
        setLocalizedText("no_rows", "leaderboard_empty");
        setVisible("no_rows", rows.empty());
        _table = nullptr;
        if (const Ref<rml::Element> list = document().GetElementById("leaderboard_list")) {
            list->RemoveAllChildren();
            _table = make<LeaderboardTable>(list, rows, valueType, mine["rank"_k]);
        }
    }

    int _asked = 0;
    Ref<LeaderboardTable> _table;
};

} // namespace

void RegisterLeaderboardScreens() {
    Documents::Register<LeaderboardPage>(EventScreens::kLeaderboards);
}

} // namespace veldrane
