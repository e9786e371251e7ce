#pragma once

#include "base/Log.h"
#include "base/Runtime.h"

#include <functional>
#include <string_view>

namespace veldrane {

/// An open document of which its opener needs nothing but to close it. Made from a `Ref`, which may be empty.
class OpenedDocument {
public:
    OpenedDocument() = default;
    template <class Document> OpenedDocument(const Ref<Document>& document) {
        if (document)
            _close = [document] { document->Close(); };
    }

    /// Only the first call does anything.
    void Close() {
        if (const auto close = std::exchange(_close, nullptr))
            close();
    }

private:
    std::function<void()> _close;
};

/// How code below the popup layer opens a popup.
class PopupHooks : public Singleton<PopupHooks> {
public:
    virtual ~PopupHooks() = default;

    /// Opens nothing when popups are not allowed now or the document does not load.
    virtual OpenedDocument LoadModal(std::string_view /*documentName*/) { return {}; }
    /// Tells a developer of a mistake: in the log, and in a popup where the build has debug commands.
    virtual void LoadWarnPopup(std::string_view message) { log::warning("%s", message); }
};

} // namespace veldrane
