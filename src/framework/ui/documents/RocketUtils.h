#pragma once

#include "platform/rml/Element.h"

/// Small operations on elements. Those that take a `Ref` do nothing for an empty one.
namespace veldrane {

namespace RocketUtils {

inline constexpr std::string_view DISABLE_CLICK_TAG = rml::Element::kIgnoreClicksClass;
inline constexpr std::string_view DISABLED_TAG = "disabled";

/// Applies each entry of `data` to the descendant that its key names, or else its field "id". A list of entries with
/// ids will do too.
void Format(const Ref<rml::Element>& target, const Value& data, bool show_log = false);
/// "text" is the inner text, "property" a map of properties, "class" a map of flags, and any other text or number an
/// attribute.
void FormatElement(const Ref<rml::Element>& element, const Value& entry);
void SetElementSrcOrHide(const Ref<rml::Element>& element, std::string_view source);

/// Makes the functions below callable from markup.
void RegisterGlobalFunctions();

} // namespace RocketUtils

void SetElementMarqueeText(const Ref<rml::Element>& element, std::string_view text, double speed);
/// For list cells, which have no marquees on Android.
void SetElementMarqueeTextTableView(const Ref<rml::Element>& element, std::string_view text, double speed);

/// How many bytes the field will have room for once the edit that the event announces is made.
int getCharactersLeft(const rml::Event& event);
/// Hides the keyboard of the event's field, and then calls back.
void willFinishEditing(const rml::Event& event, std::function<void()> callback = {});

inline constexpr std::string_view kLoadingSpinnerId = "dynamic_loading_spinner";

/// Puts a spinner in front of the element's children, by default at half its height, and returns the offset used.
/// Gives nothing when the element has a spinner already.
std::optional<double> showLoadingSpinner(const Ref<rml::Element>& element, std::optional<double> yOffset = {},
                                         std::string_view styleClass = {}, const Ref<rml::Document>& document = {});
void hideLoadingSpinner(const Ref<rml::Element>& element);

struct FitOptions {
    /// Pixels to leave free.
    double fudge = 0;
    /// Gives the font, in place of the element.
    Ref<rml::Element> measuringElement;
    bool stripLineBreaks = false;
};

/// The text, cut and ended with "..." if it is wider than the element.
std::string fitText(std::string_view text, const Ref<rml::Element>& element = {}, const FitOptions& options = {});
/// Shows the text at `fontSize` points or as much smaller as it takes. What is too wide even at the least size scrolls
/// or is cut.
void shrinkText(const Ref<rml::Element>& element, std::string_view text, double fontSize, double maxWidth,
                bool marquee_on = false);

} // namespace veldrane
