#pragma once

#include <string>

namespace veldrane::rml {
class Document;
}

/// Writes a laid-out document as a web page that a browser lays out from the same computed styles, so that the two
/// layouts can be compared box by box. Each element carries the engine's border box in `data-box` and its id in
/// `data-vid`; one that takes no part in the layout in CSS terms, or that a browser cannot be asked to size alike,
/// carries `data-skip` with the reason.
namespace veldrane::viewer {

std::string exportHtml(rml::Document& document);

} // namespace veldrane::viewer
