#pragma once

#include "platform/rml/Document.h"

namespace veldrane {

/// Has the document keep a widget alive, and close it on unloading. Dropping the connection lets the widget go, so a
/// `close` that does so holds a `Ref` to itself meanwhile.
template <class Widget> Connection keepWhileLoaded(Widget& widget, const Ref<rml::Document>& document) {
    if (!document)
        return {};
    return document->AddUnloadListener([kept = Ref<Widget>(&widget)] { kept->close(); });
}

} // namespace veldrane
