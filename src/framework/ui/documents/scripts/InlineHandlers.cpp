#include "framework/ui/documents/scripts/InlineHandlers.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/ui/documents/expressions/BindingExpression.h"
#include "framework/ui/documents/scripts/DocumentScopes.h"
#include "platform/device/Digest.h"

#include <cmath>
#include <fmt/core.h>

namespace veldrane::InlineHandlers {

namespace {

constexpr std::string_view kDownloadedAttribute = "downloaded";

bool cameFromMemory(const rml::Element& element) {
    return element.owner() == &element && element.owner()->GetSourceURL().empty();
}

/// The language has no exponents, so those numbers are written out.
std::string numberLiteral(double number) {
    if (!std::isfinite(number))
        return "0";
    const std::string shortest = fmt::format("{}", number);
    return strings::contains(shortest, "e") ? fmt::format("{:.20f}", number) : shortest;
}

/// A quote would end the literal, and a brace could be taken for the start of a bound value.
std::string textLiteral(std::string_view text) {
    if (text.find_first_of("'{") == std::string_view::npos)
        return fmt::format("'{}'", text);
    return fmt::format("{}('{}')", kDecodeFunction, platform::base64Encode(text));
}

std::string literal(const Value& value) {
    if (value.isNumber())
        return numberLiteral(value.number());
    if (value.isText())
        return textLiteral(value.view());
    // "nil" is a name that no scope holds.
    return value.isBool() ? value.toString() : "nil";
}

} // namespace

void Run(rml::Element& element, std::string_view source, rml::Event& event) {
    std::string_view text = strings::trim(source);
    if (text.starts_with(kPrefix))
        text.remove_prefix(kPrefix.size());
    const Ref<UIDocument> document = element.GetOwnerDocument();
    if (text.empty() || !document)
        return;

    const Ref<BindingActions> actions = BindingActions::Parse(text);
    if (!actions)
        log::error("Not a valid handler: %s", source);
    else if (IsDownloaded(element))
        actions->run(*restrictedScope(*document));
    else
        actions->run(*eventScope(&element, event, baseScope(*document)));
}

std::string Compose(std::string_view function, Arguments arguments) {
    std::vector<std::string> literals;
    for (const Value& argument : arguments)
        literals.push_back(literal(argument));
    return fmt::format("{}{}({})", kPrefix, function, strings::join(literals, ", "));
}

void MarkAsDownloaded(rml::Element& container) {
    container.SetAttribute(kDownloadedAttribute, true);
}

bool HoldsDownloadedMarkup(const rml::Element& container) {
    return container.HasAttribute(kDownloadedAttribute) || cameFromMemory(container);
}

bool IsDownloaded(const rml::Element& element) {
    const rml::Element* outermost = &element;
    for (; outermost->host(); outermost = outermost->host()) {
        if (HoldsDownloadedMarkup(*outermost->host()))
            return true;
    }
    // An element that has left the tree no longer shows where it came from.
    return outermost->owner() != outermost || cameFromMemory(*outermost);
}

} // namespace veldrane::InlineHandlers
