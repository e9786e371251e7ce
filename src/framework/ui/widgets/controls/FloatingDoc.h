#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Lets the player drag a document by one of its elements. The document keeps it until it unloads.
class FloatingDoc final : public Object {
public:
    explicit FloatingDoc(Ref<rml::Element> handle) : _element(std::move(handle)) {}

    void mouseDown(rml::Event& event);
    void mouseMove(const rml::Event& event);
    void mouseUp();
    void close();

    bool mouse_downing() const { return _mouse_downing; }
    /// Still true in the click handlers of the release that ends a drag.
    bool mouse_moved() const { return _mouse_moved; }

private:
    void init() override;

    Ref<rml::Element> _element;
    bool _mouse_downing = false;
    bool _mouse_moved = false;
    /// From the pointer to the document's corner.
    Vector2f _grip;
    Connections _listeners;
};

} // namespace veldrane
