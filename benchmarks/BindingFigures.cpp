/*
 * Measures data binding on a generated page whose rows are each bound to their own key of one
 * Watcher. writeRows stores the page and returns the values, load opens it and lays it out, and
 * bindAll ties the two together, in that order for both figures. One figure compares a single
 * value's change among 10,000 rows and among 100, the other the first binding with the loading
 * before it.
 */
#include "Figure.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "platform/rml/Context.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <algorithm>
#include <fmt/core.h>
#include <limits>

namespace veldrane::bench {
namespace {

constexpr std::string_view kFile = "rows.rml";

/// Rows of two elements and one expression each, every row on a key of its own, styled like any screen.
Ref<Watcher> writeRows(TestClient& client, int count) {
    // fmt halves doubled braces, so row 1 gets the class 'cell {{t.k1}}'. The forms alternate by
    // row: row 51 takes the first, since 51 % 3 is 0.
    constexpr std::string_view kForms[] = {"<span qd-bind='t.k{0}'>0</span>",
                                           "<span class='cell {{{{t.k{0}}}}}'>0</span>",
                                           "<span qd-show='gt(t.k{0}, 1)'>0</span>"};
    const auto values = make<Watcher>();
    std::string body;
    for (int row = 0; row < count; ++row) {
        values->set(fmt::format("k{}", row), row);
        body += "<div class='row'>" + fmt::format(fmt::runtime(kForms[row % 3]), row) + "</div>";
    }
    client.writeContent(std::string(kFile), "<link href='theme.rcss'/><body>" + body + "</body>");
    return values;
}

Ref<UIDocument> load(TestClient& client) {
    const Ref<UIDocument> document = Screen(client).context().LoadDocument(kFile);
    // Laying out here puts that cost on the loading side of bind.first, not on the binding.
    document->UpdateLayout();
    return document;
}

/// Binds at once: a task's turn would count the rest of its frame too.
void bindAll(const Ref<UIDocument>& document, const Ref<Watcher>& values) {
    const auto binding = make<RMLBinding>(*document);
    binding->bind(document->CreateElement("div"));
    const rml::LayoutLock lock(document);
    binding->bind(document, {{"t", values}});
}

double secondsPerChange(int bindings) {
    TestClient client;
    const Ref<Watcher> values = writeRows(client, bindings);
    bindAll(load(client), values);
    int next = 0;
    // Consecutive calls store different numbers, so that each is a real change. One row alone
    // reads k51, and both page sizes have it: the smaller one ends at k99.
    return secondsPerCall([&] { values->set("k51"_k, ++next % 1000); });
}

/// Taken in turn, so that a busy spell does not fall on one side only.
double updateGrowth() {
    double many = std::numeric_limits<double>::max(), few = many;
    for (int round = 0; round < 4; ++round) {
        many = std::min(many, secondsPerChange(10'000));
        few = std::min(few, secondsPerChange(100));
    }
    return many / few;
}

double firstBindOverLoad() {
    TestClient client;
    const Ref<Watcher> values = writeRows(client, 1000);
    // Starting from the largest double lets the first round set both. The two minima may come from
    // different rounds.
    double loading = std::numeric_limits<double>::max(), binding = loading;
    for (int round = 0; round < 15; ++round) {
        const double start = processorTime();
        const Ref<UIDocument> document = load(client);
        const double loaded = processorTime();
        bindAll(document, values);
        binding = std::min(binding, processorTime() - loaded);
        loading = std::min(loading, loaded - start);
        // Closed after both readings, so that tearing the page down counts for neither side.
        document->Close();
        client.frame();
    }
    return binding / loading;
}

const Figure update("bind.update", 1.5, updateGrowth);
const Figure first("bind.first", 1.0, firstBindOverLoad);

} // namespace
} // namespace veldrane::bench
