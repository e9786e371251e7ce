#pragma once

#include "platform/input/Events.h"
#include "platform/rml/ElementState.h"

namespace veldrane::rml {

/// What lies under a point.
struct Hit {
    /// The topmost element that keeps the pointer to itself, and the topmost above it that lets the pointer pass.
    Ref<Element> solid, passing;
    /// Whether the scene must not have the pointer: an element or a modal document stands in the way.
    bool isTaken = false;
    /// The pointer is on something with the class "ignore-clicks"; the elements above are then its surroundings.
    bool ignoresClicks = false;

    Ref<Element> front() const { return passing ? passing : solid; }
};

/// Turns the first finger, or the mouse, into element events, scrolling and dragging. Handlers may remove any element
/// at any time, so it remembers elements weakly and checks them before each use.
class Pointer {
public:
    explicit Pointer(Context& context) : _context(context) {}

    bool process(const input::Cursor& cursor);
    void cancel();
    /// Ends the gesture and leaves what the pointer was over, for a context that input no longer reaches.
    void leave();

    Hit hitAt(PointF point, const Element* except = nullptr) const;
    Ref<Element> hovered() const;

private:
    using Chain = std::vector<Weak<Element>>;

    /// One touch, from down to up.
    struct Gesture {
        Weak<Element> solid, passing;
        Weak<Element> follower, scrolled, dragged, draggedOver;
        PointF start, last;
        /// In device coordinates, to tell this finger from others.
        PointF deviceStart;
        bool isTaken = false;
        bool mayClick = true;
        bool hasMoved = false;
    };

    void press(const input::Cursor& cursor);
    void move();
    void drag(double timestamp);
    void beginDrag();
    void dragOver(Element& dragged);
    void longPress();
    void release(double timestamp);
    void finish(Gesture gesture, double timestamp, bool drops);
    void click(const Gesture& gesture, const Hit& hit);
    bool wheel(Vector2f steps);

    void hover(const Hit& hit);
    void send(const Hit& hit, std::string_view type) const;
    Value parameters() const;
    static void markChain(Chain& chain, Element* element, PseudoClass pseudoClass);

    Context& _context;
    PointF _position;
    std::optional<Gesture> _gesture;
    bool _lastGestureTaken = false;
    Chain _hovered, _active;
};

} // namespace veldrane::rml
