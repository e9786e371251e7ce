/*
 * Drives documents the way a player would and reports what they show. Lookups walk the visible
 * contexts from the topmost document down and go into iframes; the helpers that must have an
 * element go through `require`, which records a test failure and returns null, so callers still
 * handle null. Touches first wait for blocking screens or toasts to go, then take the element's
 * centre, turn it into device coordinates and hand it to the input layer. They end with a client
 * frame, so that the effects are in place when the test reads the screen again.
 */
#include "support/Screen.h"

#include "base/Strings.h"
#include "framework/ui/widgets/Toasts.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/SceneDirector.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {

namespace {

// The minimum height gives even an empty element an area, so that its centre can be hit.
constexpr std::string_view kScratchStyle = "div, button, input, textarea { display: block; min-height: 20px; } "
                                           "input, textarea { width: 200px; } .invisible { visibility: hidden; }";

/// The topmost first.
std::vector<Ref<UIDocument>> openDocuments() {
    // Contexts keep the order in which the director lists them, while each stack is turned round
    // because it runs from bottom to top. Stacks [a, b] and [c] give b, a, c.
    std::vector<Ref<UIDocument>> documents;
    for (const Ref<rml::Context>& context : scenegraph::SceneDirector::GetInstance().getVisibleContexts()) {
        const std::vector<Ref<UIDocument>> stack = context->GetDocuments();
        documents.insert(documents.end(), stack.rbegin(), stack.rend());
    }
    return documents;
}

// The document's own elements win over those of its frames, and frames are searched depth first.
// The whole path is tried afresh in each document, so a path cannot begin outside a frame and end
// inside it.
Ref<rml::Element> findIn(UIDocument& document, const std::vector<std::string>& path) {
    if (Ref<rml::Element> found = document.GetChildByIdPath(path))
        return found;
    for (const Ref<rml::Element>& frame : document.GetElementsByTagName("iframe")) {
        const Ref<UIDocument> content = frame->GetContentDocument();
        if (Ref<rml::Element> found = content ? findIn(*content, path) : nullptr)
            return found;
    }
    return nullptr;
}

// A field's text is what it holds now, which is its value and not its inner text. For other
// elements, line breaks and tabs become blanks first, and dropping the empty parts then folds each
// run: "  Buy\n now " becomes "Buy now".
std::string textOf(const rml::Element& element) {
    if (element.GetTagName() == "input" || element.GetTagName() == "textarea")
        return element.GetValue();
    std::string text = element.GetInnerText();
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
    return strings::join(strings::split(text, " ", strings::EmptyParts::Skip), " ");
}

PointF centreOf(rml::Element& element) {
    const RectF bounds = element.GetRenderedBounds();
    return {bounds.left() + bounds.size.w / 2, bounds.top() + bounds.size.h / 2};
}

/// Where a finger has to go, in device coordinates.
std::optional<PointF> aimAt(const Ref<rml::Element>& element) {
    // A null element gives no point and no failure here, since the lookup has already recorded
    // one.
    if (!element)
        return std::nullopt;
    const Ref<rml::Context> context = element->GetContext();
    if (!context || !element->IsElementReallyVisible()) {
        ADD_FAILURE() << "The element '" << element->GetId() << "' is not visible";
        return std::nullopt;
    }
    // A hit on a descendant counts as the element itself. Only when the centre shows something
    // else, or nothing, is the element scrolled.
    const Ref<rml::Element> hit = context->GetElementAtPoint(centreOf(*element));
    if (!hit || !element->Contains(*hit))
        element->ScrollIntoView();
    // The centre is worked out again here, because scrolling may have moved the element. What lies
    // on top of it is not checked a second time.
    return gfx::Window::GetInstance().pixelsToDevice(centreOf(*element));
}

// Lists parents before their children, and both when both listen for clicks. An invisible element
// ends the descent, so nothing below it is listed. A frame's content hangs off its own document
// and needs the separate step.
void addTapTargets(const Ref<rml::Element>& element, std::vector<Ref<rml::Element>>& found) {
    if (!element->IsElementReallyVisible())
        return;
    if (element->HasEventListener("click"))
        found.push_back(element);
    if (element->GetTagName() == "iframe") {
        if (const Ref<UIDocument> content = element->GetContentDocument())
            addTapTargets(content, found);
    }
    for (const Ref<rml::Element>& child : element->Children())
        addTapTargets(child, found);
}

} // namespace

rml::Context& Screen::context() const {
    return *scenegraph::SceneDirector::GetInstance().getUIContext();
}

Ref<UIDocument> Screen::open(std::string_view name, Value parameters) {
    Ref<UIDocument> document = context().LoadDocument(name, std::move(parameters));
    _client.frame();
    return document;
}

// Style and body go in as arguments of the format, so braces in them need no escaping. Unnamed
// files are numbered for each `Screen`, beginning with scratch_1.rml, so that one page does not
// replace another.
Ref<UIDocument> Screen::openMarkup(std::string_view body, Value parameters, const std::string& name) {
    const std::string file = name.empty() ? fmt::format("scratch_{}.rml", ++_markupCount) : name;
    _client.writeContent(file,
                         fmt::format("<rml><head><style>{}</style></head><body>{}</body></rml>", kScratchStyle, body));
    return open(file, std::move(parameters));
}

Ref<UIDocument> Screen::document(std::string_view name) const {
    for (const Ref<rml::Context>& context : scenegraph::SceneDirector::GetInstance().getVisibleContexts()) {
        if (Ref<UIDocument> found = context->GetDocument(name))
            return found;
    }
    return nullptr;
}

std::vector<std::string> Screen::documents() const {
    std::vector<std::string> names;
    // Putting each name at the front turns the topmost-first order into bottom to top.
    for (const Ref<UIDocument>& document : openDocuments())
        names.insert(names.begin(), document->GetSourceURL());
    return names;
}

// Two passes: shown documents first, hidden ones after. When a hidden popup on top and the shown
// page below both have "ok", the page's is found. The second pass lets a test still read a
// document that is not shown.
Ref<rml::Element> Screen::find(std::string_view id) const {
    const std::vector<std::string> path = strings::split(id, "/");
    for (const bool shown : {true, false}) {
        for (const Ref<UIDocument>& document : openDocuments()) {
            if (Ref<rml::Element> found = document->IsShown() == shown ? findIn(*document, path) : nullptr)
                return found;
        }
    }
    return nullptr;
}

// Uses `find` and not `require`, because `awaitShown` polls this while the element may still be
// missing, which must not fail the test.
bool Screen::isVisible(std::string_view id) const {
    const Ref<rml::Element> element = find(id);
    return element && element->IsElementReallyVisible();
}

bool Screen::isUncovered(std::string_view id) const {
    const Ref<rml::Element> element = require(id);
    if (!element || !element->IsElementReallyVisible())
        return false;
    const RectF bounds = element->GetRenderedBounds();
    // The corners are sampled a little inside the box, as a point right on the edge may belong to
    // a neighbour. A box from 10 to 110 is probed at 12, 60 and 108 across.
    constexpr float kInset = 2;
    const float left = bounds.left() + kInset, right = bounds.left() + bounds.size.w - kInset;
    const float top = bounds.top() + kInset, bottom = bounds.top() + bounds.size.h - kInset;
    const SizeF screen = context().GetDimensions();
    for (const PointF point :
         {centreOf(*element), PointF(left, top), PointF(right, top), PointF(left, bottom), PointF(right, bottom)}) {
        // A point off the screen cannot be tapped, so an element that sticks out counts as
        // covered.
        if (point.x < 0 || point.y < 0 || point.x > screen.w || point.y > screen.h)
            return false;
        const Ref<rml::Element> hit = context().GetElementAtPoint(point);
        if (!hit || !element->Contains(*hit))
            return false;
    }
    return true;
}

bool Screen::overlap(std::string_view id, std::string_view other) const {
    const Ref<rml::Element> first = require(id), second = require(other);
    if (!first || !second)
        return false;
    const RectF a = first->GetRenderedBounds(), b = second->GetRenderedBounds();
    // The comparisons are strict, so boxes that merely touch do not overlap: with one from 0 to 50
    // and the other from 50 to 80, 50 < 50 is false.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool Screen::hasClass(std::string_view id, std::string_view name) const {
    const Ref<rml::Element> element = require(id);
    return element && element->IsClassSet(name);
}

std::vector<Ref<rml::Element>> Screen::visibleWithClass(std::string_view name) const {
    std::vector<Ref<rml::Element>> found;
    for (const Ref<UIDocument>& document : openDocuments()) {
        if (!document->IsShown())
            continue;
        for (const Ref<rml::Element>& element : document->GetElementsByClassName(name)) {
            if (element->IsElementReallyVisible())
                found.push_back(element);
        }
    }
    return found;
}

std::vector<Ref<rml::Element>> Screen::visibleTapTargets() const {
    std::vector<Ref<rml::Element>> found;
    for (const Ref<UIDocument>& document : openDocuments()) {
        if (document->IsShown())
            addTapTargets(document, found);
    }
    return found;
}

std::string Screen::text(std::string_view id) const {
    const Ref<rml::Element> element = require(id);
    return element ? textOf(*element) : "";
}

std::vector<std::string> Screen::childTexts(std::string_view id) const {
    std::vector<std::string> texts;
    if (const Ref<rml::Element> element = require(id)) {
        for (const Ref<rml::Element>& child : element->Children())
            texts.push_back(textOf(*child));
    }
    return texts;
}

// When the element is missing, `require` has already recorded the failure, so the tap is skipped
// and not reported twice.
void Screen::tap(std::string_view id) {
    if (const Ref<rml::Element> element = awaitShown(id))
        tap(element);
}

// The result of the wait is dropped because a wait in vain shows up later: `require` reports a
// missing element, and `aimAt` one that is there but invisible.
Ref<rml::Element> Screen::awaitShown(std::string_view id) {
    // A page that has just opened, or come back, may lay its rows out a frame or more later, and more so on a busy
    // machine: a player waits for the button to show before tapping it, and so does this.
    if (!isVisible(id))
        (void)_client.runUntil([&] { return isVisible(id); });
    return require(id);
}

void Screen::awaitPassingToasts(const Ref<rml::Element>& element) {
    // Toasts show for a few seconds each and may follow one another, so this waits a good while of the client's time.
    constexpr double kToastsPatience = 30;
    // Looked up anew at each call, as toasts come and go. A missing or invisible element counts as
    // not covered, which leaves the report to `aimAt`. Other documents on top are not waited for.
    const auto underAToast = [&] {
        const Ref<rml::Context> context = element ? element->GetContext() : nullptr;
        if (!context || !element->IsElementReallyVisible())
            return false;
        const Ref<rml::Element> hit = context->GetElementAtPoint(centreOf(*element));
        const Ref<rml::Document> document = hit && !element->Contains(*hit) ? hit->GetOwnerDocument() : nullptr;
        return document && document->GetSourceURL() == Toasts::kDocument;
    };
    if (underAToast())
        EXPECT_TRUE(_client.advanceUntil([&] { return !underAToast(); }, kToastsPatience))
            << "Toasts kept covering '" << element->GetId() << "'";
}

// The order matters: both waits run frames in which the page may move, so the point is taken last,
// right before the touch. The assertion leaves only this method; the test itself goes on.
void Screen::tap(const Ref<rml::Element>& element) {
    ASSERT_TRUE(element) << "There is no element to tap";
    _client.awaitUnblockedScreen();
    awaitPassingToasts(element);
    if (const std::optional<PointF> point = aimAt(element))
        input::Input::GetInstance().tap(*point);
    _client.frame();
}

void Screen::longPress(std::string_view id) {
    _client.awaitUnblockedScreen();
    const Ref<rml::Element> element = awaitShown(id);
    awaitPassingToasts(element);
    const std::optional<PointF> point = aimAt(element);
    if (!point)
        return;
    // The finger stays down for the recogniser's own duration, and a frame runs before it lifts,
    // so that the press is seen as long and not as a tap. It lifts at the point where it went
    // down.
    input::Input& fingers = input::Input::GetInstance();
    fingers.touchDown(*point);
    _client.advance(fingers.getLongPressDuration());
    _client.frame();
    fingers.touchUp(*point);
    _client.frame();
}

void Screen::drag(std::string_view id, Vector2f movement) {
    _client.awaitUnblockedScreen();
    const Ref<rml::Element> element = awaitShown(id);
    if (std::optional<PointF> point = aimAt(element)) {
        // A slider under the finger would take the drag for itself, so a list is dragged by its left edge instead.
        const PointF centre = centreOf(*element);
        // Climbs from what lies under the centre up to the element, or to the root if the element
        // is not among the ancestors, looking for a slider. For a list 400 wide that starts at
        // 100, the drag then starts at 120 instead of 300.
        for (Ref<rml::Element> hit = element->GetContext()->GetElementAtPoint(centre); hit && hit != element;
             hit = Ref<rml::Element>(hit->GetParentNode())) {
            if (hit->GetTagName() == "input" && hit->GetAttribute("type") == "range") {
                const RectF bounds = element->GetRenderedBounds();
                point = gfx::Window::GetInstance().pixelsToDevice({bounds.left() + bounds.size.w / 20, centre.y});
                break;
            }
        }
        input::Input::GetInstance().drag(*point, *point + movement);
    }
    _client.frame();
}

// Text goes to whatever has the focus, not to a named field, hence the tap beforehand. A field
// that already has it is left alone, so that no second click reaches it.
void Screen::type(std::string_view id, std::string_view text) {
    const Ref<rml::Element> field = require(id);
    if (field && !field->HasFocus())
        tap(field);
    input::Input::GetInstance().typeText(text);
    _client.frame();
}

void Screen::pressBack() {
    input::Input::GetInstance().pressKey(input::Key::Escape);
    _client.frame();
}

void Screen::shoot(const std::string& name) const {
    // Runs with or without the folder, so a test takes the same number of frames either way.
    _client.frame();
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

// The failure does not stop the test, so callers must cope with null. The message names the open
// documents, which shows at once whether the wrong page is up.
Ref<rml::Element> Screen::require(std::string_view id) const {
    Ref<rml::Element> element = find(id);
    if (!element)
        ADD_FAILURE() << "No element '" << id << "' in " << strings::join(documents(), ", ");
    return element;
}

} // namespace veldrane
