/*
 * Measures a lazy list in two ways: the cost of a scrolling frame among 100,000 rows against one
 * among 100, and the work done in frames where nothing changes. Both drive List, which updates its
 * own context directly and counts in its formator the cells that get filled.
 */
#include "Figure.h"
#include "framework/ui/lists/LazyView.h"
#include "platform/rml/Context.h"
#include "platform/rml/ElementState.h"
#include "support/TestClient.h"

namespace veldrane::bench {
namespace {

/// A list in a context of its own, so that a frame of it is nothing else.
struct List {
    explicit List(int rows) {
        view->addTemplate({.rml = markup("<div style='height: 40px'></div>"),
                           .formator = [this](rml::Element& cell, const Value& data, int) {
                               cell.GetFirstChild()->SetInnerText(data.text());
                               ++formatted;
                           }});
        for (int row = 0; row < rows; ++row)
            view->append(ListItem::Of(1, row));
        for (int frames = 0; frames < 5; ++frames)
            frame();
    }
    ~List() { context->closeAll(); }

    void frame() { context->Update(1.0 / 60); }

    /// Up and down over 80 rows from `start`.
    void scroll(double start) {
        // The offset climbs to 3200 and falls back, 16 a frame: a travelled of 3216 gives 3184.
        // Even the list of 100 rows, 4000 high in a view of 500, can scroll that far, so its end
        // never cuts the movement short.
        travelled = (travelled + 16) % 6400;
        element->SetScrollTop(start + std::min(travelled, 6400 - travelled));
        frame();
    }

    // The order of these members matters: element is loaded from context, and view is built on
    // element.
    Ref<rml::Context> context = make<rml::Context>();
    Ref<rml::Element> element =
        context->LoadDocumentFromMemory("<body><tableview style='height: 500px'></tableview></body>")->GetFirstChild();
    Ref<LazyView> view = make<LazyView>(element);
    int formatted = 0;
    int travelled = 0;
};

const Figure growth("list.growth", 1.5, [] {
    TestClient client;
    List large(100'000), small(100);
    constexpr double kMiddle = 50'000 * 40;
    // The jump from the top to the middle happens here, outside the timed batches.
    for (int frames = 0; frames < 10; ++frames)
        large.scroll(kMiddle);
    return ratio([&] { large.scroll(kMiddle); }, [&] { small.scroll(0); });
});

/// Cells formatted and boxes laid out in a frame.
const Figure idle("list.idle", 0, [] {
    TestClient client;
    List list(1000);
    list.element->SetScrollTop(4321);
    for (int frames = 0; frames < 5; ++frames)
        list.frame();
    list.formatted = 0;
    const rml::DocumentState& state = list.element->GetOwnerDocument()->documentState();
    const std::size_t laidOut = state.laidOutCount;
    for (int frames = 0; frames < 100; ++frames)
        list.frame();
    // A single cell formatted in the 100 frames already gives 0.01 and breaks the limit of 0.
    return static_cast<double>(list.formatted + state.laidOutCount - laidOut) / 100;
});

} // namespace
} // namespace veldrane::bench
