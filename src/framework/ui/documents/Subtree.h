#pragma once

#include "framework/data/Listener.h"
#include "platform/rml/Element.h"

#include <initializer_list>
#include <vector>

namespace veldrane {

/// Fills the elements below a root by their ids. Whatever names a missing element does nothing, and the empty id
/// names the root itself.
class Subtree {
public:
    Subtree() = default;
    explicit Subtree(const Ref<rml::Element>& root) : _root(root) {}

    /// Empty once the root is gone: a subtree does not keep it alive.
    Ref<rml::Element> root() const { return _root.lock(); }
    Ref<rml::Element> find(std::string_view id) const;
    /// For ids that repeat, as in rows.
    Subtree within(std::string_view id) const { return Subtree(find(id)); }

    /// A text or a number, shown as it stands.
    void setText(std::string_view id, const Value& text) const;
    /// The key may take any form that `localize` takes. An absent one empties the element.
    void setLocalizedText(std::string_view id, const Value& key, const Value& values = {}) const;
    void setMarkup(std::string_view id, const Markup& rml) const;
    /// An empty source hides the image.
    void setImage(std::string_view id, std::string_view source) const;

    void setClass(std::string_view id, std::string_view name, bool on = true) const;
    /// By the class "hide".
    void setVisible(std::string_view id, bool visible) const;
    void show(std::string_view id) const { setVisible(id, true); }
    void hide(std::string_view id) const { setVisible(id, false); }
    /// By the classes "disabled" and "ignore-clicks".
    void setEnabled(std::string_view id, bool enabled) const;
    void setAttribute(std::string_view id, std::string_view name, const Value& value) const;
    void setProperty(std::string_view id, std::string_view name, const Value& value) const;

    /// Of an `input`, `textarea` or `progress`.
    std::string getValue(std::string_view id) const;
    void setValue(std::string_view id, const Value& value) const;

    /// Where each of those elements that is shown lies, in the pixels of documents.
    std::vector<RectF> shownBounds(std::initializer_list<std::string_view> ids) const;

    void removeChildren(std::string_view id) const;
    /// Appends the markup's first element, or the component, and returns it to be filled.
    Subtree append(std::string_view id, const Markup& rml) const;
    Subtree appendComponent(std::string_view id, std::string_view component) const;

    /// Replaces the handlers bound for that event. The handler takes the event, or nothing.
    void on(std::string_view id, std::string_view event, Listener<rml::Event&> handler) const;
    void onClick(std::string_view id, Listener<rml::Event&> handler) const { on(id, "click", std::move(handler)); }

protected:
    void setRoot(const Ref<rml::Element>& root) { _root = root; }

private:
    Weak<rml::Element> _root;
};

} // namespace veldrane
