#include "Figure.h"
#include "platform/rml/Context.h"
#include "platform/rml/ElementState.h"
#include "support/TestClient.h"

#include <fmt/core.h>

namespace veldrane::bench {
namespace {

constexpr int kElements = 2'000;

/// A scrolling list with rows of five elements each.
std::string listOf(int elements) {
    std::string text = R"(<rml><head><style>
        body { overflow: auto }
        .row { padding: 4pt; margin: 2pt 0; border: 1px #555; overflow: hidden }
        .row > .icon { float: left; width: 40pt; height: 40pt; background: #345 }
        .row .name { font-weight: bold }
        .count { width: 80pt; height: 18pt }
    </style></head><body>)";
    for (int row = 0; row < elements / 5; ++row) {
        text += fmt::format("<div class='row'><div class='icon'/><p>Reward from <span class='name'>Scout {0}</span></p>"
                            "<div id='count{0}' class='count'>{0}</div></div>\n",
                            row);
    }
    return text + "</body></rml>";
}

struct LoadedList {
    LoadedList() { context->Update(0); }

    TestClient client;
    Ref<rml::Context> context = make<rml::Context>();
    Ref<rml::Document> document = context->LoadDocumentFromMemory(listOf(kElements));
};

/// Elements styled or laid out in frames with no change, and with scrolling only.
const Figure idle("rml.idle", 0, [] {
    const LoadedList list;
    const rml::DocumentState& state = list.document->documentState();
    const std::size_t before = state.styledCount + state.laidOutCount;
    list.context->Update(0.1);
    list.document->GetScroller().ScrollTo({0, 5000}, true);
    for (int frame = 0; frame < 10; ++frame)
        list.context->Update(0.1);
    return static_cast<double>(state.styledCount + state.laidOutCount - before);
});

const Figure textChange("rml.text_change", 0.05, [] {
    const LoadedList list;
    const Ref<rml::Element> label = list.document->GetElementById("count200");
    // A new font size has every element styled and laid out again.
    const Ref<const rml::StyleSheet> sheets[] = {
        list.document->GetStyleSheet()->CombineStyleSheet(*rml::StyleSheet::FromText("body { font-size: 12pt }")),
        list.document->GetStyleSheet()};
    int changes = 0, restyles = 0;
    return ratio(
        [&] {
            label->SetInnerText(std::to_string(++changes));
            list.context->Update(0);
        },
        [&] {
            list.document->SetStyleSheet(sheets[restyles++ % 2]);
            list.context->Update(0);
        });
});

/// From the text to the first layout. Freeing the document again is not timed.
double secondsToLoad(rml::Context& context, const std::string& text) {
    const double start = processorTime();
    context.LoadDocumentFromMemory(text);
    context.Update(0);
    const double seconds = processorTime() - start;
    context.UnloadAllDocuments();
    Runtime::endFrame();
    return seconds;
}

/// The two sizes in turn, and the least of each: a load of the large list takes ten times as long, so on a busy machine
/// it is that much more seldom spared by the other programs, and only many rounds find it so.
const Figure growth("rml.growth", 12, [] {
    constexpr int kRounds = 45;
    const TestClient client;
    const Ref<rml::Context> context = make<rml::Context>();
    const std::string small = listOf(kElements), large = listOf(10 * kElements);
    double bestSmall = secondsToLoad(*context, small), bestLarge = secondsToLoad(*context, large);
    for (int round = 1; round < kRounds; ++round) {
        bestSmall = std::min(bestSmall, secondsToLoad(*context, small));
        bestLarge = std::min(bestLarge, secondsToLoad(*context, large));
    }
    return bestLarge / bestSmall;
});

} // namespace
} // namespace veldrane::bench
