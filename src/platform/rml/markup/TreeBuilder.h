#pragma once

#include "platform/rml/Document.h"

namespace veldrane::rml {

struct Page;

/// Builds a document from a parsed file, for a context or for an iframe. Its loading is left for the caller to
/// finish. Logs and gives nothing when the page cannot be built.
Ref<Document> buildDocument(const Page& page, Document::Source source, Context* context, Element* frame);

/// Builds what would become the content of `target`, without touching it. Logs and gives nothing on failure.
std::optional<std::vector<Ref<Node>>> buildContent(const Element& target, std::string_view rml);

/// The markup of the element's content.
std::string writeContent(const Element& element);

} // namespace veldrane::rml
