/*
 * Turns a data table into widgets or markup on an element, through handlers that `AddCommands`
 * registers by name. The handlers that start something lasting (the two timers and the spinner)
 * first recycle the element and then give the binding a closure that ends it. The progress bar
 * recycles but leaves no closure, and the two markup handlers only replace the element's content
 * with what a hook singleton returns.
 */
#include "framework/ui/documents/tables/BindingConfig.h"

#include "base/Numbers.h"
#include "framework/core/hooks/PopupHooks.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/tables/Binding.h"
#include "framework/ui/widgets/timers/PlainTimer.h"
#include "framework/ui/widgets/timers/TimeBar.h"

namespace veldrane {

namespace {

using ElementRef = Ref<rml::Element>;

// Gives an empty `std::function` for a value that is no function, so the receiver can test for it.
// Otherwise the closure holds its own copy of the value, and what the function returns is dropped.
template <class... Params> std::function<void(Params...)> callbackOf(const Value& function) {
    if (!function.isFunction())
        return nullptr;
    return [function](Params... params) { function(params...); };
}

TimeBarOptions timeBarOptions(const Value& opts) {
    TimeBarOptions options{.onEnds = callbackOf<>(opts["onEnds"]),
                           .document = opts["document"].as<UIDocument>(),
                           .drains = opts["drains"].truthy(),
                           .progressBarClass = opts["progressBarClass"].text(),
                           .interval = opts["interval"].number(1),
                           .onTimerUpdate = callbackOf<const std::string&>(opts["onTimerUpdate"])};
    // Assigned only for a function, so that otherwise the formatter keeps the value
    // `TimeBarOptions` starts with.
    if (const Value format = opts["formatter"]; format.isFunction())
        options.formatter = [format](double remaining) { return Markup::fromValue(format(remaining)); };
    return options;
}

void _bindPlainTimer(Binding& binding, const ElementRef& element, const Value& data) {
    binding._tryRecycle(element);
    const std::optional<double> timeout = data["timeout"].optionalNumber();
    // A missing timeout leaves the element recycled and without a timer. The optional is tested,
    // not its number, so a held 0 passes.
    if (!timeout)
        return PopupHooks::GetInstance().LoadWarnPopup("No timeout specified for PlainTimer");
    const auto timer = make<PlainTimer>(element, *timeout, callbackOf<>(data["onend"]));
    // The closure's reference keeps the timer alive for as long as the binding holds the closure.
    binding._addRef(element, timer, [timer] { timer->cleanup(); });
}

/// Fills the element's "bar-fill" and "bar-label". The option "text" replaces the label "current / limit". The bar
/// stands still, so there is nothing to release.
void _bindProgressBar(Binding& binding, const ElementRef& element, const Value& data) {
    binding._tryRecycle(element);
    const double current = data["current"].number(), limit = data["limit"].number();
    // A limit of 0 or less gives an empty bar instead of a division by zero. 30 of 120 fills 25
    // percent; 150 of 100 fills 100 percent, while the label still gets the unclamped numbers.
    const double share = limit > 0 ? clamp(current / limit, 0, 1) : 0;
    for (const ElementRef& fill : element->GetElementsByClassName("bar-fill"))
        fill->SetProperty("width", numberToText(share * 100) + "%");
    for (const ElementRef& label : element->GetElementsByClassName("bar-label"))
        label->SetInnerText(data["opts"]["text"].text(comma_format(current) + " / " + comma_format(limit)));
}

void _bindSpinner(Binding& binding, const ElementRef& element, const Value& data) {
    binding._tryRecycle(element);
    showLoadingSpinner(element, data["yOffset"].optionalNumber(), data["class"].text());
    binding._addRef(element, element, [element] { hideLoadingSpinner(element); });
}

void _bindItemDenom(Binding&, const ElementRef& element, const Value& data) {
    element->SetInnerRML(ItemDenomHooks::GetInstance().GenerateRML(data["uid"].text()));
}

void _bindTimeBar(Binding& binding, const ElementRef& element, const Value& data) {
    binding._tryRecycle(element);
    const auto bar =
        make<TimeBar>(element, data["starts"].number(), data["ends"].optionalNumber(), timeBarOptions(data["opts"]));
    binding._addRef(element, bar, [bar] { bar->cancel(); });
}

void _bindProfileImage(Binding&, const ElementRef& element, const Value& data) {
    // Either index may be missing and then reaches the hook as an empty optional.
    element->SetInnerRML(ProfileImageHooks::GetInstance().getImageRML(data["image_index"].optionalInteger(),
                                                                      data["adornment_index"].optionalInteger()));
}

} // namespace

void BindingConfig::AddCommands() {
    Binding::AddCommand("PlainTimer", _bindPlainTimer);
    Binding::AddCommand("ProgressBar", _bindProgressBar);
    Binding::AddCommand("Spinner", _bindSpinner);
    Binding::AddCommand("ItemDenom", _bindItemDenom);
    Binding::AddCommand("TimeBar", _bindTimeBar);
    Binding::AddCommand("ProfileImage", _bindProfileImage);
}

// Without an override, the command "ItemDenom" puts empty markup into the element.
Markup ItemDenomHooks::GenerateRML(std::string_view) {
    return {};
}

Markup ProfileImageHooks::getImageRML(std::optional<int>, std::optional<int>) {
    return {};
}

} // namespace veldrane
