#include "game/tutorial/TutorialHighlighter.h"

#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/tutorial/TutorialArrow.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/rml/Element.h"

#include <algorithm>
#include <fmt/core.h>
#include <map>

namespace veldrane::TutorialHighlighter {
namespace {

struct State final {
    std::optional<SearchResult> watcherData;
    std::optional<TargetRef> target;
    TutorialArrow arrow;
    /// The extra elements of the step's `highlight` list, looked up once a showing.
    std::optional<std::map<std::string, SearchResult>> highlightedElems;
    /// The overlays made in each popup, by element name.
    std::map<const rml::Document*, std::map<std::string, Weak<rml::Element>>> highlights;
};

State& state() {
    return Runtime::get<State>();
}

RectF mirrored(RectF rect, const Ref<rml::Document>& document) {
    if (TutorialManager::IsRtlLayout(document).value_or(false))
        rect.pos.x = document->GetClientWidth() - rect.size.w - rect.left();
    return rect;
}

void hide(const Ref<rml::Element>& element) {
    if (element)
        element->SetProperty("display", "none");
}

/// An element that offers its own `scrollToElement`, as a list's cell may.
bool scrollsItself(const rml::Element& element) {
    return element.getField("scrollToElement"_k).isFunction();
}

bool standsIn(const rml::Element& element, const rml::Document& document) {
    Ref<rml::Element> at = element.GetParentNode();
    while (at && at.get() != &document)
        at = at->GetParentNode();
    return bool(at);
}

/// Keeps what the step points at in sight while it shows. A page that fills its content anew, as an answer comes,
/// replaces the element that the step found by one of the same id, and the box follows the one that the page shows
/// now. A page that scrolls its list to a place of its own choosing, once it is laid out, would carry the element out
/// of its scroller's view, with the box left over whatever lies there instead: the element comes back into view.
void keepInSight(SearchResult& found) {
    if (!found.element || !found.document)
        return;
    if (!found.element->GetId().empty() && !standsIn(*found.element, *found.document))
        if (const Ref<rml::Element> shown = found.document->GetElementById(found.element->GetId()))
            found.element = shown;
    if (!scrollsItself(*found.element) && !hasScript(found.document, "scrollToElement") &&
        standsIn(*found.element, *found.document))
        RevealInItsScroller(found.element);
}

} // namespace

/// A page that offers no scrolling of its own still shows what the tutorial points at: an element that its scrolling
/// ancestor has moved out of sight, or has left at the very edge of its view, where what stands beside it is cut and
/// a pointer beyond it would fall on the page's own bars, comes to the middle of that view.
void RevealInItsScroller(const Ref<rml::Element>& element) {
    Ref<rml::Element> view = element->GetParentNode();
    while (view && view->GetScrollHeight() <= view->GetClientHeight() + 0.5)
        view = view->GetParentNode();
    if (!view)
        return;
    const RectF shown = element->GetRenderedBounds();
    const RectF port = view->GetRenderedBounds();
    // The margin is the element's own height, so that at least as much again shows on either side.
    const double margin = std::min(shown.size.h, std::max(0.0, (port.size.h - shown.size.h) / 2));
    if (shown.top() >= port.top() + margin - 0.5 &&
        shown.top() + shown.size.h <= port.top() + port.size.h - margin + 0.5)
        return;
    view->SetScrollTop(view->GetScrollTop() + shown.top() - port.top() - (port.size.h - shown.size.h) / 2);
}

void ScrollIntoView(const Ref<rml::Document>& document, const Ref<rml::Element>& element, const std::string& idPath) {
    if (scrollsItself(*element))
        element->getField("scrollToElement"_k)(idPath);
    else if (hasScript(document, "scrollToElement"))
        callScript(document, "scrollToElement", idPath);
    else
        RevealInItsScroller(element);
}

std::optional<SearchResult> SearchAllLocations(std::string_view rawName, std::string_view location) {
    std::string name(strings::trim(rawName));
    if (TutorialGetElementHelper::IsExpression(name)) {
        const std::optional<std::string> resolved = TutorialGetElementHelper::Resolve(name);
        if (!resolved || resolved->empty())
            return std::nullopt;
        name = *resolved;
    }
    const bool includeHidden = location == "include_hidden";
    const std::vector<std::string> path = strings::split(name, " ", strings::EmptyParts::Skip);
    if (path.empty())
        return std::nullopt;
    for (const Ref<rml::Document>& document : SceneManager::GetInstance().getUIContext()->GetDocuments()) {
        if (!document || document->IsUnloaded())
            continue;
        const Ref<rml::Element> element = document->GetChildByIdPath(path);
        if (!element || (!includeHidden && !element->IsElementReallyVisible()))
            continue;
        ScrollIntoView(document, element, name);
        return SearchResult{element, document};
    }
    return std::nullopt;
}

std::optional<std::string> CanHighlight(const SearchResult& result, bool shouldHighlight) {
    const std::string file = result.document && !result.document->GetSourceURL().empty()
                                 ? result.document->GetSourceURL()
                                 : std::string("UNKNOWN");
    const bool disabled = result.element->IsClassSet("ignore-clicks") || result.element->IsClassSet("disabled");
    if ((shouldHighlight && !result.element->IsElementReallyVisible()) || disabled)
        return fmt::format("Found element {} in {} is {}", result.element->GetId(), file,
                           disabled ? "disabled" : "invisible");
    // The page's view model answers for its child of the element's id, and that child for its "busy".
    const Value model = result.document ? result.document->GetScope()[kViewModelSlot] : Value();
    if (model[Key(result.element->GetId())]["busy"_k].truthy())
        return fmt::format("Found element {} in {} is busy", result.element->GetId(), file);
    return std::nullopt;
}

std::optional<std::string> SetupHighlightAndArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step,
                                                  const std::optional<TargetRef>& target) {
    Reset();
    const std::optional<SearchResult> found = target ? SearchAllLocations(target->id, target->location) : std::nullopt;
    if (!found)
        return "element not found";
    if (std::optional<std::string> message =
            CanHighlight(*found, TutorialManager::getInstance().presentation().shouldHighlight))
        return message;
    state().watcherData = found;
    state().target = target;
    if (step && !step->arrowPos().empty())
        SetupArrow(document, step, found->element->GetRenderedBounds());
    if (document && step) {
        const std::string colour = step->highlightColor();
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(colour.c_str(), &end, 16);
        if (!colour.empty() && end && *end == '\0') {
            const std::string aux =
                fmt::format("#{:02x}{:02x}{:02x}00", (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
            for (const Ref<rml::Element>& child : document->Children()) {
                if (child->IsClassSet("overlay"))
                    child->SetProperty("aux-color", aux);
            }
        }
    }
    return std::nullopt;
}

void UpdateHighlightAndArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step, double pulse) {
    State& s = state();
    if (s.watcherData && document && s.target && s.target->highlight && step) {
        keepInSight(*s.watcherData);
        const Ref<rml::Element> element = s.watcherData->element;
        const Ref<rml::Element> frame = document->GetElementById("highlight_overlay");
        if (element)
            SetElementBounds(mirrored(element->GetRenderedBounds(), document), frame);
        else
            hide(frame);
        const std::string list(strings::trim(step->highlight()));
        if (!list.empty()) {
            if (!s.highlightedElems) {
                s.highlightedElems.emplace();
                for (const std::string& part : strings::split(list, ",", strings::EmptyParts::Skip)) {
                    const std::string name(strings::trim(part));
                    if (const auto result = SearchAllLocations(name); !name.empty() && result)
                        (*s.highlightedElems)[name] = *result;
                }
            }
            auto& overlays = s.highlights[document.get()];
            for (const auto& [name, result] : *s.highlightedElems) {
                Ref<rml::Element> overlay = overlays[name].lock();
                if (!overlay) {
                    overlay = document->CreateElement("div");
                    overlay->SetClass("overlay", true);
                    document->AppendChild(overlay);
                    overlays[name] = overlay;
                }
                SetElementBounds(result.element->GetRenderedBounds(), overlay);
            }
        } else {
            const Ref<rml::Element> gradient = document->GetElementById("highlight_gradient");
            if (!step->no_tint() && element) {
                SetElementBounds(mirrored(element->GetRenderedBounds(), document), gradient);
                if (gradient && step->overlayAmount())
                    gradient->SetProperty(
                        "aux-color", fmt::format("#000000{:02x}", static_cast<int>(*step->overlayAmount()) & 0xff));
            } else {
                hide(gradient);
            }
        }
    }
    s.arrow.updateArrow(pulse);
}

void SetElementBounds(const RectF& bounds, const Ref<rml::Element>& element) {
    if (!element)
        return;
    element->SetProperty("display", "block");
    element->SetProperty("width", fmt::format("{}px", bounds.size.w));
    element->SetProperty("height", fmt::format("{}px", bounds.size.h));
    element->SetProperty("left", fmt::format("{}px", bounds.left()));
    element->SetProperty("top", fmt::format("{}px", bounds.top()));
}

void SetupArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step, const RectF& bounds,
                std::string_view arrowImage, std::optional<PointF> relativeFocus) {
    state().arrow.setupArrow(document, step, bounds, std::string(arrowImage), relativeFocus);
}

void SetupArrow(const RectF& bounds) {
    const TutorialManager& manager = TutorialManager::getInstance();
    SetupArrow(manager.presentation().currentPopupDoc, manager.currentStep, bounds);
}

void SetFocusPoint(PointF point) {
    state().arrow.setFocusPoint(point);
}

bool IsReady() {
    return state().watcherData.has_value();
}

bool HasArrow() {
    return state().arrow.isSetUp();
}

void Reset() {
    State& s = state();
    s.watcherData.reset();
    s.target.reset();
    s.arrow = TutorialArrow();
    s.highlightedElems.reset();
}

Ref<rml::Document> GetCurrentUIWatcherDocument() {
    return state().watcherData ? state().watcherData->document : nullptr;
}

Ref<rml::Element> GetCurrentUIWatcherElement() {
    return state().watcherData ? state().watcherData->element : nullptr;
}

} // namespace veldrane::TutorialHighlighter
