#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <functional>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
}

/// A shortcut document of the HUD, kept by its feature: loaded once the game has fully started, behind the other
/// documents, and shown only while the feature says so.
class HudHotKey {
public:
    struct Options {
        std::string_view document;
        /// The view bound to the document, if any.
        std::string_view view = {};
        /// Loads straight from the context, without the scene manager's pre-load event.
        bool withoutPreloadEvent = false;
        /// Called once the document has loaded; what it returns is kept until the document closes.
        std::function<Connection()> listen = {};
    };

    /// True when the document is there, loaded now or before. Before the game has fully started it calls `retry` once
    /// that has happened, and is false; false too when the document does not load.
    bool load(const Options& options, void (*retry)());
    bool isLoaded() const { return bool(_document); }
    const Ref<rml::Document>& document() const { return _document; }
    /// Nothing happens while the document is not loaded.
    void setShown(bool shown) const;
    /// Closes the document and stops listening.
    void close();

    /// The documents of every feature's key that are on screen.
    static std::vector<Ref<rml::Document>> ShownDocuments();

private:
    Ref<rml::Document> _document;
    Connection _listening;
    std::vector<Connection> _waitingForStart;
};

} // namespace veldrane
