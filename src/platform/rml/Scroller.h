#pragma once

#include "base/math/Vector.h"

#include <optional>

namespace veldrane::rml {

class Element;

/// The scroll position of one element, and its motion under a finger, by inertia or by request.
class Scroller {
public:
    explicit Scroller(Element& element) : _element(element) {}

    /// For all documents. Without inertia, content stops where the finger leaves it; pages still turn.
    static void SetInertiaEnabled(bool enabled);

    Vector2f GetOffset() const { return {_x.offset, _y.offset}; }
    /// The greatest offset that the content allows.
    Vector2f GetRange() const;
    void ScrollTo(Vector2f offset, bool animated = false);
    /// The length of animated scrolls in seconds.
    void SetAnimationDuration(double seconds) { _duration = seconds; }
    /// Whether a finger, inertia or an animation is moving the content.
    bool IsScrolling() const { return _dragging || _glide || _x.velocity != 0 || _y.velocity != 0; }

    /// A page is as wide as the element. Pages count from 0.
    int GetHorizontalPage() const;
    int GetHorizontalPageCount() const;
    /// Raises no "horizontalpage": only the player's paging does.
    void ScrollToHorizontalPage(int page, bool animated = false);

    // What follows is for the engine's own parts.

    Vector2f contentSize() const;
    void setContentWidth(double width);
    void setContentHeight(double height);
    /// Pulls the offset back into a range that may have shrunk.
    void keepInRange();

    /// Whether the player can move the content in the main direction of `movement`.
    bool accepts(Vector2f movement) const;
    void beginDrag(Vector2f movement);
    void drag(Vector2f movement, double timestamp);
    void endDrag(double timestamp);
    /// Stops inertia under a new touch, and returns whether the content was moving fast.
    bool halt();
    /// Returns whether the content moved.
    bool wheel(Vector2f movement);
    /// Returns whether it needs another frame.
    bool advance(double seconds);

private:
    struct Axis {
        double offset = 0;
        double velocity = 0;
        std::optional<double> contentSize;
        bool follows = false;
    };

    struct Glide {
        Vector2f from, to;
        double elapsed = 0;
    };

    bool canScroll(bool horizontal) const;
    Vector2f viewSize() const;
    Vector2f clamped(Vector2f offset) const;
    void moveTo(Vector2f offset);
    void turnPage(int step);
    void announceRefresh();
    void announceOffset();

    Element& _element;
    Axis _x, _y;
    std::optional<Glide> _glide;
    Vector2f _dragStart, _announced;
    /// How far the finger has moved since the velocity was last taken, and when that was.
    Vector2f _travel;
    std::optional<double> _sampleTime;
    double _duration = 0.3;
    bool _bounded = true;
    bool _dragging = false;
    bool _refreshAnnounced = false;
    bool _pastThreshold = false;
};

} // namespace veldrane::rml
