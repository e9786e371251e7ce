/*
 * Runs the bench as one scheduler task beside a frame listener: while the task loads the page,
 * clicks and waits, frame updates add to the shared counters. testPage, addItems and scrollView
 * give time back through wait and yield, so they belong inside a task, as start() arranges.
 * Findings gather as text lines in result, which goes to the popup once the page test is over.
 */
#include "game/devtools/bench/RMLBench.h"

#include "base/Log.h"
#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/ZRApplication.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/Application.h"
#include "platform/app/SystemTime.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace {

constexpr int kAddButtons = 6;
constexpr int kItems = 2000;
constexpr double kPagesPerSecond = 8;
constexpr double kScrollStep = 0.03;

double percentOf(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0;
}

/// The element of a named part of the view, if it has one.
Ref<rml::Element> elementOf(const ViewModel& view, std::string_view id) {
    const Ref<ViewModel> part = view.findChild(id);
    return part ? part->getImpl() : nullptr;
}

/// The findings, one line each.
class BenchResult final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        for (const Value& line : param("result"_k).items()) {
            const Subtree row = append("lines", markup("<p/>"));
            row.root()->SetInnerText(line.text());
        }
    }
};

} // namespace

void RMLBench::Register() {
    Documents::Register<BenchResult>(kResultPopup);
}

RMLBench::RMLBench() {
    frame_time = platform::Application::GetInstance().getUpdateInterval();
    log("Target frame rate: %.0d", static_cast<int>(1 / frame_time));
    reset();
}

// Leaves result and frame_time alone, so lines logged earlier still reach the popup. start() does
// not call this: a second run on one object adds to the old counts unless the caller resets first.
void RMLBench::reset() {
    last_clock = systemTime();
    total_frames = drop_frames = huge_drop_frames = 0;
}

void RMLBench::start() {
    // Read afresh, or the idle time since the last reset would count as one late frame.
    last_clock = systemTime();
    _frames = ZRApplication::AddUpdateListener(guard([this] { onFrameUpdate(); }));
    // The task's own Ref keeps the bench alive across the waits in testPage.
    TaskScheduler::GetInstance().spawn([self = Ref<RMLBench>(this)] {
        self->testPage(kPage);
        self->log("\n\nAnnotation:");
        self->log("Drop frame: frame takes more than 1.5x of usual time");
        self->log("Slow frame: frame takes more than 3x of usual time");
        Popup::Load(kResultPopup, {{"result", Value::listOf(self->result)}});
        self->shutdown();
    });
}

void RMLBench::testPage(std::string_view pageName) {
    log("\n\nTesting page %s", pageName);
    const double started = systemTime();
    TaskScheduler& tasks = TaskScheduler::GetInstance();
    const Ref<ViewModel> page = PageView::Load(pageName);
    tasks.wait(0.5);
    if (page) {
        addItems(*page, kItems);
        tasks.wait(0.1);
        if (const Ref<rml::Element> tab = elementOf(*page, "tab_button_2"))
            tab->Click();
        if (const Ref<rml::Element> grid = elementOf(*page, "grid_view"))
            scrollView(*grid, kPagesPerSecond);
    }
    // Taken before the page closes, so closing frames are left out, while those since start(),
    // loading included, are in. Without a page these lines still appear.
    log("Drop frames: %.2f%%", percentOf(drop_frames, total_frames));
    log("Slow frames: %.2f%%", percentOf(huge_drop_frames, total_frames));
    if (page)
        page->close();
    log("Total run time: %.2fs", systemTime() - started);
}

void RMLBench::addItems(ViewModel& view, int count) {
    TaskScheduler& tasks = TaskScheduler::GetInstance();
    for (int button = 1; button <= kAddButtons; ++button) {
        const Ref<rml::Element> add = elementOf(view, "add_item" + std::to_string(button));
        if (const Ref<rml::Element> inner = add ? add->GetElementById("add_item") : nullptr)
            inner->Click();
        // The popup is looked up a yield after the click that should open it. If it is missing,
        // the whole fill ends, not just this button.
        tasks.yield();
        const Ref<ViewModel> slider = PageView::GetPopup("slider_popup");
        if (!slider) {
            log("cannot find slider popup11");
            log::info("%s", strings::join(result, "\n"));
            return;
        }
        if (const Ref<rml::Element> width = elementOf(*slider, "width_slider"))
            width->SetValue(count);
        if (const Ref<rml::Element> checkout = elementOf(*slider, "checkout"))
            checkout->Click();
        tasks.yield();
    }
}

void RMLBench::scrollView(rml::Element& list, double pagesPerSecond) {
    const double height = list.GetClientHeight();
    // Nothing would move a list of no height on: its position never advances.
    if (height <= 0) {
        log("The list has no height, so it was not scrolled");
        return;
    }
    TaskScheduler& tasks = TaskScheduler::GetInstance();
    // The scroll height is read again on each pass, so content that grows is still covered. With
    // height 500 and 8 pages a second a step is 500 * 0.03 * 8 = 120; a scroll height of 5000 ends
    // the loop at 5520, the first position not below 5500.
    for (double position = 0; list.GetScrollHeight() > position - height;) {
        position += height * kScrollStep * pagesPerSecond;
        list.SetScrollTop(position);
        tasks.wait(kScrollStep);
    }
}

void RMLBench::onFrameUpdate() {
    const double now = systemTime();
    ++total_frames;
    // At a frame_time of 0.02 s, a gap over 0.03 s is a drop and one over 0.06 s is also a huge
    // drop, so the slow share is part of the drop share.
    if (now - last_clock > kDropFactor * frame_time) {
        ++drop_frames;
        if (now - last_clock > kSlowFactor * frame_time)
            ++huge_drop_frames;
    }
    last_clock = now;
}

void RMLBench::shutdown() {
    _frames.disconnect();
}

} // namespace veldrane
