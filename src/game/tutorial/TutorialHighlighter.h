#pragma once

#include "base/math/Rect.h"
#include "game/rules/flows/ElementSearchResult.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {
class TutorialStep;
}

/// Finds the element that a step points at and draws the step's highlight and arrow over it in the step's popup.
namespace veldrane::TutorialHighlighter {

using SearchResult = ElementSearchResult;

/// The first element of the open documents with that id, at that path of ids, or named by a lookup such as
/// `GetFirstSpeedUpButtonId()`, scrolled into view. Hidden ones count only for the location "include_hidden".
std::optional<SearchResult> SearchAllLocations(std::string_view name, std::string_view location = {});
/// Brings an element that its scrolling ancestor has moved out of sight, or left at the very edge of its view, to the
/// middle of that view, for a page that offers no scrolling of its own.
void RevealInItsScroller(const Ref<rml::Element>& element);
/// Scrolls a found element into view: by its own `scrollToElement` where it has one, else by its document's, else
/// within its scrolling ancestor. The handlers get the id path.
void ScrollIntoView(const Ref<rml::Document>& document, const Ref<rml::Element>& element, const std::string& idPath);

struct TargetRef {
    std::string id;
    std::string location;
    bool highlight = false;
};

/// A reason when nothing could be set up.
std::optional<std::string> SetupHighlightAndArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step,
                                                  const std::optional<TargetRef>& target);
/// Every frame: the frame, the extra overlays, the dimming and the arrow follow the target; the pulse runs 0 to 1.
void UpdateHighlightAndArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step, double pulse);
/// A message when the element cannot be highlighted.
std::optional<std::string> CanHighlight(const SearchResult& result, bool shouldHighlight);
void SetElementBounds(const RectF& bounds, const Ref<rml::Element>& element);
void SetupArrow(const Ref<rml::Document>& document, const Ref<TutorialStep>& step, const RectF& bounds,
                std::string_view arrowImage = {}, std::optional<PointF> relativeFocus = std::nullopt);
/// For the city scene, which knows only the slot's rectangle: the current popup and step take the arrow.
void SetupArrow(const RectF& bounds);
void SetFocusPoint(PointF point);
bool IsReady();
/// Whether an arrow has been set up since the last reset, with or without a target to highlight.
bool HasArrow();
void Reset();
Ref<rml::Document> GetCurrentUIWatcherDocument();
Ref<rml::Element> GetCurrentUIWatcherElement();

} // namespace veldrane::TutorialHighlighter
