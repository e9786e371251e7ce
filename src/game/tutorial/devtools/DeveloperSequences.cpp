/*
 * Fetches the sequence records from the server, draws one cell per record and opens the slice view
 * for the one picked. The reply fills two maps keyed by sequence id: _all keeps the full set, and
 * _shown holds those that pass the typed filter. A search rebuilds _shown from _all without asking
 * the server again, and a pick looks its record up in _shown.
 */
#include "game/tutorial/devtools/DeveloperSequences.h"

#include "base/Markup.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/View.h"
#include "game/tutorial/TutorialManager.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/Event.h"

#include <fmt/core.h>
#include <map>

namespace veldrane::DeveloperSequences {
namespace {

constexpr std::string_view kSearchField = "search_input_sequence";

/// The sequence records by a number: the reply's positions at first, the sequence ids after a search.
using Records = std::map<double, Value>;

std::string stateClassOf(const Value& record, const Value& current) {
    // The player's own sequence is tested first, so it is marked as current even when its valid
    // field is 2. With no current id, valid alone decides.
    if (current.isPresent() && record["sequence_id"_k].number() == current.number())
        return "tutorial_entry_current";
    switch (record["valid"_k].integer()) {
    case 1: return "tutorial_entry";
    case 2: return "tutorial_entry_disabled";
    default: return "tutorial_entry_invalid";
    }
}

/// The slice list of a sequence has no content in the sample: its document is the placeholder page, which binds
/// nothing of its own.
class SlicesPlaceholder final : public View {
public:
    static ViewDeclaration Elements() { return {}; }
};

/// The developer pages' titles are long for the navigation bar, so they come in a smaller type.
Value smallTitle(std::string_view title) {
    return markup("<val style='font-size: 12pt;'>{}</val>", title).toValue();
}

class SequencesPage final : public DocumentController {
    void onLoad() override {
        _current = TutorialManager::getInstance().sequence_id;
        publish("getTopTitle", [] { return smallTitle("Tutorial Developer Sequences"); });
        publish("onSelect", [this](const Value& id) { onSelect(id); });
        publish("textChanged", [this](const Value& text) { textChanged(text.text()); });
        // The event may carry the new text as data; when it does not, the text is read back from
        // the field.
        on(kSearchField, "change", [this](rml::Event& event) {
            const Value data = event.GetParameter("data"_k);
            textChanged(data.isPresent() ? data.text() : getValue(kSearchField));
        });
        setText("current_sequence_id",
                _current.isPresent() ? "Current Sequence: " + _current.text() : std::string("unavailable"));
        netRequest({.controller = "tutorial", .action = "get_sequences_debug", .callback = [this](const Value& reply) {
                        received(reply);
                    }});
    }

    void received(const Value& reply) {
        // Two records with the same sequence id both appear in this first drawing, but the maps
        // keyed by id keep the later one.
        Records byPosition;
        double position = 0;
        for (const Value& record : reply.items()) {
            ++position;
            const double id = record["sequence_id"_k].number();
            _all[id] = record;
            _shown[id] = record;
            byPosition[position] = record;
        }
        draw(byPosition);
    }

    void draw(const Records& records) {
        removeChildren("board_entries");
        // The map is walked from its highest number down: with three records in the reply the
        // third is drawn first, and after a search the highest id is.
        for (auto entry = records.rbegin(); entry != records.rend(); ++entry) {
            const Value& record = entry->second;
            const Subtree cell = appendComponent("board_entries", "fte_cell");
            const Value id = record["sequence_id"_k];
            cell.setClass("cell_container", stateClassOf(record, _current));
            cell.setText("id_num", fmt::format("Id: {}", id.text()));
            cell.setText("info1", fmt::format("Author: {}", record["author"_k].text()));
            cell.setText("info2", fmt::format("Description: {}", record["description"_k].text()));
            cell.setText("info3", fmt::format("Slices: {}", record["slices"_k].text()));
            // The handler takes its own copy of the id because the records may be a local map that
            // is gone by the time of the click.
            cell.onClick("cell_container", [this, id] { onSelect(id); });
        }
    }

    void textChanged(const std::string& text) {
        _shown.clear();
        for (const auto& [id, record] : _all) {
            // The typed text may match anywhere in the id: 12 keeps 12, 112 and 120. An empty
            // field brings all records back, now ordered by id rather than by position.
            if (text.empty() || record["sequence_id"_k].text().find(text) != std::string::npos)
                _shown[id] = record;
        }
        draw(_shown);
    }

    void onSelect(const Value& id) {
        // The arrow settings reach the manager before the slice view opens. An id that is absent
        // or not shown leaves them as they were, and the view still opens.
        if (const auto found = _shown.find(id.number()); id.isPresent() && found != _shown.end()) {
            TutorialManager& manager = TutorialManager::getInstance();
            manager.arrow_str = found->second["arrow"_k].text();
            manager.arrow_col = found->second["arrow_col"_k];
            manager.arrow_glow = found->second["arrow_glow"_k];
        }
        setValue(kSearchField, "");
        input::SoftKeyboard::GetInstance().hide();
        PageView::PushOnActiveScene(smallTitle("Tutorial Developer Slices"), kSlicesView, {{"sequence_id", id}});
    }

    Value _current;
    Records _all;
    Records _shown;
};

} // namespace

void Register() {
    Documents::Register<SequencesPage>(kDocument);
    MVCView::Register<SlicesPlaceholder>(kSlicesView);
    // What the slices of a sequence look like is not the sample content's.
    Documents::RegisterPlaceholder(PageView::GetRmlFilename(kSlicesView), "Tutorial Developer Slices");
}

} // namespace veldrane::DeveloperSequences
