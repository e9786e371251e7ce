#pragma once

#include "platform/rml/Context.h"

namespace veldrane {

/// The documents on screen. Load through `loadDocument`, so that the tutorial hears of it; `->` reaches all else.
class UIContext {
public:
    explicit UIContext(Ref<rml::Context> context) : _context(std::move(context)) {}

    /// Raises the scene manager's pre-load event first. Empty when the load fails.
    Ref<rml::Document> loadDocument(std::string_view name, Value parameters = {}) const;

    /// Switches all input to the documents on or off.
    void setInputEnabled(bool enabled) const;
    /// Hides the soft keyboard, and ends the editing of whichever field it served.
    void HideKeyboard() const;

    rml::Context* operator->() const { return _context.operator->(); }
    const Ref<rml::Context>& get() const { return _context; }

private:
    Ref<rml::Context> _context;
};

} // namespace veldrane
