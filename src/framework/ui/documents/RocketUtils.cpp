/*
 * Applies data to elements, shows marquees and spinners, and makes text fit its space. Markup
 * reaches many of these functions through the global registrations, which adapt arguments where
 * the C++ form differs. Spinners are recognised by one fixed id on a direct child, which both
 * showing and hiding rely on. Shrinking text sets the font first and falls back on a marquee or on
 * cutting, which measure with that font.
 */
#include "framework/ui/documents/RocketUtils.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "base/Utf8.h"
#include "framework/ui/documents/expressions/Iteration.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/widgets/LoadingSpinnerManager.h"
#include "platform/app/ZRTimer.h"
#include "platform/device/Device.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kSmallSpinnerClass = "global_small_loading_spinner";
constexpr double kAndroidSettleTime = 0.1;
constexpr double kWidthWithoutElement = 100;
constexpr std::string_view kEllipsis = "...";
constexpr double kShrinkMargin = 1.1;
constexpr double kLeastFontSize = 8;
constexpr double kShrunkMarqueeSpeed = 35;

Ref<rml::Element> findForFormat(const rml::Element& target, const Value& id, bool showLog) {
    Ref<rml::Element> found = id.isPresent() ? target.GetElementById(id.toString()) : nullptr;
    if (!found && showLog)
        log::error("Element not found id(%s)", id);
    return found;
}

// The three named actions come first, so an attribute called "text", "property" or "class" cannot
// be set this way. Under another name, a value that is neither text nor number is ignored.
void applyAction(rml::Element& element, std::string_view action, const Value& value) {
    if (action == "text") {
        element.SetInnerText(value.text());
    } else if (action == "property") {
        for (const auto& [name, setting] : value.fields())
            element.SetProperty(name, setting);
    } else if (action == "class") {
        for (const auto& [name, on] : value.fields())
            element.SetClass(name, on.truthy());
    } else if (value.isText() || value.isNumber()) {
        element.SetAttribute(action, value);
    }
}

void setFontSize(rml::Element& element, double points) {
    element.SetProperty("font-size", numberToText(points) + "pt");
}

void registerMarquee(Key name, void (*setText)(const Ref<rml::Element>&, std::string_view, double)) {
    GlobalFunctions::Register(name, [setText](Ref<rml::Element> element, const Value& text, double speed) {
        // An absent text leaves the element as it is, while an empty one clears it.
        if (text.isPresent())
            setText(element, text.text(), speed);
    });
}

} // namespace

void RocketUtils::Format(const Ref<rml::Element>& target, const Value& data, bool show_log) {
    const auto entries = target ? Iteration::EntriesOf(data) : std::nullopt;
    if (!entries)
        return;
    for (const auto& [key, entry] : *entries) {
        // The key is tried first and the field "id" only if that finds nothing, so with logging
        // on, an entry found by its "id" still logs the failed key. The "id" is a text field too,
        // so FormatElement also sets it as an attribute.
        const Ref<rml::Element> byKey = findForFormat(*target, key, show_log);
        FormatElement(byKey ? byKey : findForFormat(*target, entry["id"], show_log), entry);
    }
}

void RocketUtils::FormatElement(const Ref<rml::Element>& element, const Value& entry) {
    if (!element)
        return;
    for (const auto& [action, value] : entry.fields())
        applyAction(*element, action, value);
}

void RocketUtils::SetElementSrcOrHide(const Ref<rml::Element>& element, std::string_view source) {
    if (!element)
        return;
    // An empty source leaves the old "src" in place, and the class alone hides the element.
    if (!source.empty())
        element->SetAttribute("src", source);
    element->SetClass(rml::Element::kHideClass, source.empty());
}

void RocketUtils::RegisterGlobalFunctions() {
    registerMarquee("SetElementMarqueeText", SetElementMarqueeText);
    registerMarquee("SetElementMarqueeTextTableView", SetElementMarqueeTextTableView);
    GlobalFunctions::Register("getCharactersLeft", getCharactersLeft);
    GlobalFunctions::Register("showLoadingSpinner", showLoadingSpinner);
    GlobalFunctions::Register("hideLoadingSpinner", hideLoadingSpinner);
    GlobalFunctions::Register("shrinkText", shrinkText);
    GlobalFunctions::Register("fitText", [](std::string_view text, Ref<rml::Element> element, double fudge,
                                            Ref<rml::Element> measuringElement, bool stripLineBreaks) {
        // Markup passes the options as plain arguments, which are gathered here in the order of
        // FitOptions' fields.
        return fitText(text, element, {fudge, measuringElement, stripLineBreaks});
    });
    GlobalFunctions::Register("willFinishEditing", [](Ref<rml::Event> event, const Value& callback) {
        // The wrapper is never empty, so a call from markup without a callback takes the same path
        // and ends in an empty value.
        if (event)
            willFinishEditing(*event, [callback] { return callback ? callback() : Value(); });
    });
}

void SetElementMarqueeText(const Ref<rml::Element>& element, std::string_view text, double speed) {
    if (!element)
        return;
    const std::string_view trimmed = strings::trim(text);
    // Text of nothing but blanks is trimmed to nothing and makes no marquee.
    if (trimmed.empty())
        element->SetInnerText(trimmed);
    else
        element->SetInnerMarqueeText(trimmed, speed);
}

void SetElementMarqueeTextTableView(const Ref<rml::Element>& element, std::string_view text, double speed) {
    if (element && platform::Device::GetInstance().isAndroid())
        element->SetInnerText(text);
    else
        SetElementMarqueeText(element, text, speed);
}

// With a "maxlength" of 20 and 12 bytes shown, the room is 8. Typing one byte leaves 7, and
// pasting 3 over a selection of 5 leaves 8 + 5 - 3 = 10. Without a current element the limit
// counts as 0.
int getCharactersLeft(const rml::Event& event) {
    const Ref<rml::Element> field = event.GetCurrentElement();
    const auto bytesOf = [&](Key name) { return static_cast<double>(event.GetParameter(name).text().size()); };
    const double room = (field ? field->GetNumberAttribute("maxlength") : 0) - bytesOf("visible_text");
    const double entered = bytesOf("data");
    const double selected = event.GetParameter("range_length").number();

    // A negative range length marks an event that changes no text, so the room is given as it is.
    const bool lostFocus = selected < 0;
    // Nothing entered and nothing selected is a backspace, which frees one: 8 becomes 9. At
    // location 0 there is nothing to delete, and the room stays 8.
    const bool backspace = entered == 0 && selected == 0 && event.GetParameter("range_location").number() != 0;
    return toInt(lostFocus ? room : backspace ? room + 1 : room + selected - entered);
}

void willFinishEditing(const rml::Event& event, std::function<void()> callback) {
    const Ref<rml::Element> field = event.GetTargetElement();
    if (field)
        field->HideKeyboard();
    if (!callback)
        return;
    // Android calls back from a timer, even when the event has no target. Elsewhere the call is
    // made at once, and only with a target.
    if (platform::Device::GetInstance().isAndroid())
        make<ZRTimer>(kAndroidSettleTime, std::move(callback));
    else if (field)
        callback();
}

std::optional<double> showLoadingSpinner(const Ref<rml::Element>& element, std::optional<double> yOffset,
                                         std::string_view styleClass, const Ref<rml::Document>& document) {
    // The given document makes the image, or else the element's own. Without either the answer is
    // 0, which a caller can tell from the empty one for a spinner that is already there.
    const Ref<rml::Document> maker = document || !element ? document : element->GetOwnerDocument();
    if (!element || !maker)
        return 0;
    const Ref<rml::Element> first = element->GetFirstChild();
    // A spinner goes in as the first child, so a look at that child is enough.
    if (first && first->GetId() == kLoadingSpinnerId)
        return std::nullopt;

    const Ref<rml::Element> image = maker->CreateElement("img");
    element->InsertBefore(image, first);
    image->AddClass(styleClass.empty() ? kSmallSpinnerClass : styleClass);
    image->SetId(kLoadingSpinnerId);
    // The element's last spinner may have gone with its content, and would still hold the key.
    LoadingSpinnerManager::removeSpinnerOn(image, element);
    LoadingSpinnerManager::showSpinnerOn(image, element);

    // Measured after the class is set, since that may decide the image's size. An element 200 high
    // and scrolled by 50, with an image 40 high, gives 100 - 20 + 50 = 130, the middle of the part
    // in view.
    if (!yOffset)
        yOffset = element->GetClientHeight() / 2 - image->GetClientHeight() / 2 + element->GetScrollTop();
    image->SetProperty("margin-top", numberToText(*yOffset) + "px");
    return yOffset;
}

void hideLoadingSpinner(const Ref<rml::Element>& element) {
    if (!element)
        return;
    LoadingSpinnerManager::removeSpinnerOn(element, element);
    // A spinner further down is another element's.
    for (const Ref<rml::Element>& child : element->Children()) {
        if (child->GetId() == kLoadingSpinnerId)
            element->RemoveChild(child);
    }
}

std::string fitText(std::string_view text, const Ref<rml::Element>& element, const FitOptions& options) {
    std::string whole = options.stripLineBreaks ? strings::replaceAll(text, "\n", " ") : std::string(text);
    // The ruler only measures the text; the space is still the element's. With neither, the width
    // is 0 and the text comes back whole.
    const Ref<rml::Element> ruler = options.measuringElement ? options.measuringElement : element;
    const double available = (element ? element->GetClientWidth() : kWidthWithoutElement) - options.fudge;
    const double width = ruler ? ruler->GetStringWidth(whole) : 0;
    // No space at all, as in an element that has no width yet, also returns the whole text instead
    // of a bare "...".
    if (width <= available || available <= 0)
        return whole;

    const auto characters = static_cast<double>(utf8::length(whole));
    // An estimate from the average character, not measured again. For 20 characters 200 wide in a
    // space of 150, the average is 10, the excess takes 5 and the dots 3 more, so 12 are kept. The
    // width is above 0 here, so the rounded average is at least 1.
    const double cut = std::floor((width - available) / std::ceil(width / characters)) + kEllipsis.size();
    // Counted in characters, not bytes, so the cut never splits a UTF-8 sequence.
    const auto kept = static_cast<std::size_t>(toInt(std::max(characters - cut, 0.0)));
    return utf8::substr(whole, 0, kept).append(kEllipsis);
}

void shrinkText(const Ref<rml::Element>& element, std::string_view text, double fontSize, double maxWidth,
                bool marquee_on) {
    if (!element)
        return;
    // Must come before the measuring, which uses the element's current font.
    setFontSize(*element, fontSize);
    const double width = element->GetStringWidth(text);
    bool overflows = false;
    // Text that fits with less than a tenth to spare is shrunk too. The test for a width above 0
    // also guards the division below.
    if (width > 0 && width * kShrinkMargin > maxWidth) {
        // At 20 points, a width of 300 and a limit of 200 give 13 - 2 = 11. A limit of 100 gives 6
        // - 2 = 4, which is under the least size, so 8 is set and the text counts as too wide.
        const double shrunk = std::floor(fontSize * (maxWidth / width)) - 2;
        overflows = shrunk < kLeastFontSize;
        setFontSize(*element, std::max(shrunk, kLeastFontSize));
    }

    if (!overflows)
        element->SetInnerText(text);
    else if (marquee_on)
        SetElementMarqueeText(element, text, kShrunkMarqueeSpeed);
    else
        element->SetInnerText(fitText(text, element));
}

} // namespace veldrane
