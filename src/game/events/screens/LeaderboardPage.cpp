#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/lists/TableView.h"
#include "game/city/Empire.h"
#include "game/events/LeaderboardCategory.h"
#include "game/events/screens/EventScreens.h"

// The leaderboards: the kingdom's players by power, kills, kill ratio and time played, or an event's by its points.
// The server ranks them; the page only shows its answer.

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
    LeaderboardTable(const Ref<rml::Element>& list, Value rows, std::string valueType, std::int64_t me)
        : TableView(list, rowRml(), static_cast<int>(rows.size())), _rows(std::move(rows)),
          _valueType(std::move(valueType)), _me(me) {}

    Ref<CellData> cellForRowAtIndex(int index) override {
        if (index < 0 || index >= static_cast<int>(_rows.size()))
            return nullptr;
        const Value row = _rows.at(static_cast<std::size_t>(index));
        return make<LeaderboardRow>(row, _valueType, row["user_id"_k].integer64() == _me);
    }

private:
    Value _rows;
    std::string _valueType;
    std::int64_t _me;
};

class LeaderboardPage final : public DocumentController {
    void onLoad() override {
        const Value eventId = param("event_id"_k);
        publish("getTopTitle", [] { return "leaderboards_title"; });
        if (eventId.isPresent()) {
            hide("leaderboard_tabs");
            setLocalizedText("leaderboard_title", "leaderboard_event_title");
            fetch({{"event_id", eventId.integer()}}, "count");
            return;
        }
        int position = 0;
        for (const LeaderboardCategory* category : LeaderboardCategory::GetAll()) {
            if (category->integer("group_id"_k) != 0)
                continue;
            const std::string id = "lb_tab_" + category->uid();
            append("leaderboard_tabs", markup("<div id='{}' class='tab'>{}</div>", id, category->text("name"_k)));
            onClick(id, [this, category, id] { choose(*category, id); });
            if (position++ == 0)
                choose(*category, id);
        }
    }

    void choose(const LeaderboardCategory& category, const std::string& tabId) {
        for (const LeaderboardCategory* other : LeaderboardCategory::GetAll())
            setClass("lb_tab_" + other->uid(), "selected", "lb_tab_" + other->uid() == tabId);
        setLocalizedText("leaderboard_title", category.text("name"_k));
        fetch({{"leaderboard_key", category.text("leaderboard_key"_k)}}, category.text("value_type"_k));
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
        const Ref<Empire> empire = Empire::current();
        _table = nullptr;
        if (const Ref<rml::Element> list = document().GetElementById("leaderboard_list")) {
            list->RemoveAllChildren();
            _table = make<LeaderboardTable>(list, rows, valueType, empire ? empire->integer64("user_id"_k) : 0);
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
