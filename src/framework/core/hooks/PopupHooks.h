#pragma once

#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// How code below the popup layer opens a popup.
class PopupHooks : public Singleton<PopupHooks> {
public:
    virtual ~PopupHooks() = default;

    /// Empty when popups are not allowed now or the document does not load.
    virtual Ref<rml::Document> LoadModal(std::string_view /*documentName*/) { return nullptr; }
};

} // namespace veldrane
