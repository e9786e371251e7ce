#pragma once

#include "base/Printf.h"

namespace veldrane {

namespace rml {
class Element;
class Event;
} // namespace rml

/// Attributes such as "onclick". Each holds an action list, which may follow the prefix "script:".
namespace InlineHandlers {

inline constexpr std::string_view kPrefix = "script:";
/// The global function that gives back a text which `Compose` could not write as a literal.
inline constexpr std::string_view kDecodeFunction = "decodeText";

/// The actions see `elem`, `event`, the document's scope and the global functions. In downloaded markup they see only
/// `closeDocument` and the functions registered for downloads.
void Run(rml::Element& element, std::string_view source, rml::Event& event);

std::string Compose(std::string_view function, Arguments arguments);

/// Has everything below the element treated as downloaded: its handlers are restricted, and bindings leave it alone.
/// A document that was loaded from memory counts as downloaded without this.
void MarkAsDownloaded(rml::Element& container);
bool HoldsDownloadedMarkup(const rml::Element& container);
/// Whether the element is part of downloaded markup, or of a document that such markup shows in an iframe. A detached
/// element counts as downloaded.
bool IsDownloaded(const rml::Element& element);

} // namespace InlineHandlers

/// The text of a handler that calls a function with flags, numbers and texts: `scriptHandler("showItem", uid)`. No
/// argument can change what is called.
template <class... Params> std::string scriptHandler(std::string_view function, const Params&... params) {
    const Value values[] = {formatArgument(params)..., Value()};
    return InlineHandlers::Compose(function, std::span(values, sizeof...(Params)));
}

} // namespace veldrane
