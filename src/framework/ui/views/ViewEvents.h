/*
 * Defines what callbacks receive, from binding and pointer input to scrolling and animation. A
 * kind gives its `NAME` to `ViewEventKind`, which derives the callback key and the engine event
 * from it, and may take its data from a shared base such as `MouseEvent`. Kinds built on another
 * kind, as `DragStartEvent` is on `DragEvent`, pass their own name down through the constructor.
 * Data is read from the engine event at construction; a null source leaves defaults, so that code
 * can raise such events too. `ViewModel::fireEvent` then delivers them between `willFire` and
 * `didFire`.
 */
#pragma once

#include "base/Value.h"
#include "framework/ui/views/ViewEvent.h"

namespace veldrane {

namespace rml {
class Document;
class Element;
class Event;
} // namespace rml

// Life cycle

/// Holds the document's layout lock while it is delivered, so that all that its callback changes is laid out once.
class LayoutViewEvent : public ViewEvent {
public:
    using ViewEvent::ViewEvent;

    void willFire(ViewModel& model) override;
    // Must follow `willFire` even when the callback throws, or the document stays locked;
    // `ViewModel::fireEvent` sees to that with a scope exit.
    void didFire(ViewModel& model) override;

private:
    /// Remembered, since the callback may unbind the model.
    Ref<rml::Document> _locked;
};

// Fired at the end of `ViewModel::bind`, when the bindings and children have had their turn, so
// its callback may work with the children.
struct BindEvent final : ViewEventKind<BindEvent, LayoutViewEvent> {
    static constexpr std::string_view NAME = "Bind";
    BindEvent() : ViewEventKind(NAME) {}
};

// Fired while the model still has its element, though its bindings and children are unbound by
// then.
struct UnbindEvent final : ViewEventKind<UnbindEvent, LayoutViewEvent> {
    static constexpr std::string_view NAME = "Unbind";
    UnbindEvent() : ViewEventKind(NAME) {}
};

struct LoadEvent final : ViewEventKind<LoadEvent, LayoutViewEvent> {
    static constexpr std::string_view NAME = "Load";
    // Absent data becomes an empty map, so a callback can look up parameters without first testing
    // for their presence.
    explicit LoadEvent(const Value& data = {}) : ViewEventKind(NAME), params(data.isPresent() ? data : Value::map()) {}

    Value params;
};

struct UnloadEvent final : ViewEventKind<UnloadEvent> {
    static constexpr std::string_view NAME = "Unload";
    UnloadEvent() : ViewEventKind(NAME) {}
};

struct ShowEvent final : ViewEventKind<ShowEvent> {
    static constexpr std::string_view NAME = "Show";
    explicit ShowEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

struct HideEvent final : ViewEventKind<HideEvent> {
    static constexpr std::string_view NAME = "Hide";
    explicit HideEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

struct ResizeEvent final : ViewEventKind<ResizeEvent> {
    static constexpr std::string_view NAME = "Resize";
    explicit ResizeEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

// Pointer

struct MouseEvent : ViewEvent {
    MouseEvent(std::string_view name, rml::Event* source);

    /// Keeps the event from the element's ancestors.
    void stopPropagation();

    int x = 0, y = 0;
    Ref<rml::Event> engineEvent;
    Ref<rml::Element> targetElement;
};

struct ClickEvent final : ViewEventKind<ClickEvent, MouseEvent> {
    static constexpr std::string_view NAME = "Click";
    explicit ClickEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct LongPressEvent final : ViewEventKind<LongPressEvent, MouseEvent> {
    static constexpr std::string_view NAME = "LongPress";
    explicit LongPressEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct MouseDownEvent final : ViewEventKind<MouseDownEvent, MouseEvent> {
    static constexpr std::string_view NAME = "MouseDown";
    explicit MouseDownEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct MouseUpEvent final : ViewEventKind<MouseUpEvent, MouseEvent> {
    static constexpr std::string_view NAME = "MouseUp";
    explicit MouseUpEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct MouseOutEvent final : ViewEventKind<MouseOutEvent, MouseEvent> {
    static constexpr std::string_view NAME = "MouseOut";
    explicit MouseOutEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

/// `left` and `top` are where the dragged view must stand to follow the pointer.
struct DragEvent : ViewEventKind<DragEvent, MouseEvent> {
    static constexpr std::string_view NAME = "Drag";
    explicit DragEvent(rml::Event* source = nullptr) : DragEvent(NAME, source) {}
    // Starts the view at the pointer itself. The base is constructed first, so `x` and `y` are
    // already read from the source here.
    DragEvent(std::string_view name, rml::Event* source) : ViewEventKind(name, source), left(x), top(y) {}

    void setLeft(double value) { left = value; }
    void setTop(double value) { top = value; }
    // Adds to the pointer position rather than to the current `left`: with `x` at 120, an offset
    // of -15 gives 105, and calling it again gives 105 again.
    void setLeftOffset(double offset) { left = x + offset; }
    void setTopOffset(double offset) { top = y + offset; }

    double left, top;
};

// `NAME` here hides the one inherited from `DragEvent`, and `Self::NAME` picks this one, so the
// callback is "onDragStart", not "onDrag".
struct DragStartEvent final : ViewEventKind<DragStartEvent, DragEvent> {
    static constexpr std::string_view NAME = "DragStart";
    explicit DragStartEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct DragEndEvent final : ViewEventKind<DragEndEvent, DragEvent> {
    static constexpr std::string_view NAME = "DragEnd";
    explicit DragEndEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

// Arrives without a dragged model, as the constructor takes none from the engine event; whoever
// raises it has to call `setDragged` before firing.
struct DragOverEvent : ViewEventKind<DragOverEvent, MouseEvent> {
    static constexpr std::string_view NAME = "DragOver";
    explicit DragOverEvent(rml::Event* source = nullptr) : DragOverEvent(NAME, source) {}
    DragOverEvent(std::string_view name, rml::Event* source) : ViewEventKind(name, source) {}

    bool hasDragged() const { return bool(dragged); }
    void setDragged(Ref<ViewModel> model) { dragged = std::move(model); }
    const Ref<ViewModel>& getDragged() const { return dragged; }

    Ref<ViewModel> dragged;
};

// Inherits `dragged` with its accessors, so a handler that takes a `DragOverEvent` can serve both
// kinds.
struct DragOutEvent final : ViewEventKind<DragOutEvent, DragOverEvent> {
    static constexpr std::string_view NAME = "DragOut";
    explicit DragOutEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct DragDropEvent final : ViewEventKind<DragDropEvent, MouseEvent> {
    static constexpr std::string_view NAME = "DragDrop";
    explicit DragDropEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}

    bool isDrop() const { return bool(drop); }
    void setDrop(Ref<ViewModel> model) { drop = std::move(model); }
    const Ref<ViewModel>& getDrop() const { return drop; }

    Ref<ViewModel> drop;
};

// Focus and editing

struct FocusChangeEvent : ViewEvent {
    FocusChangeEvent(std::string_view name, rml::Event* source);

    // May be null when code raises the event without a source, so check it before use.
    Ref<rml::Element> target;
};

struct FocusEvent final : ViewEventKind<FocusEvent, FocusChangeEvent> {
    static constexpr std::string_view NAME = "Focus";
    explicit FocusEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct BlurEvent final : ViewEventKind<BlurEvent, FocusChangeEvent> {
    static constexpr std::string_view NAME = "Blur";
    explicit BlurEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

// The callback key comes from `NAME`, hence "onChange", while the type carries the longer name. It
// takes no engine event: whoever raises it supplies the texts.
struct ValueChangeEvent final : ViewEventKind<ValueChangeEvent> {
    static constexpr std::string_view NAME = "Change";
    static constexpr std::string_view NO_RETURN_KEY = "none";

    // Leaving `old` out says that the previous text is not known, which differs from an empty
    // previous text.
    explicit ValueChangeEvent(std::string value, std::optional<std::string> old = {},
                              std::string_view returnKeyType = NO_RETURN_KEY)
        : ViewEventKind(NAME), new_value(std::move(value)), old_value(std::move(old)), return_key_type(returnKeyType) {}

    // An empty type counts as no return key, just as "none" does; any other text, such as "done",
    // counts as one.
    static bool IsReturnKey(std::string_view type) { return !type.empty() && type != NO_RETURN_KEY; }

    std::string new_value;
    std::optional<std::string> old_value;
    // An owned copy, so the text passed to the constructor need not outlive the event, unlike its
    // name.
    std::string return_key_type;
};

// Scrolling

struct HorizontalPageEvent final : ViewEventKind<HorizontalPageEvent> {
    static constexpr std::string_view NAME = "HorizontalPage";
    explicit HorizontalPageEvent(int shown) : ViewEventKind(NAME), page(shown) {}
    // A null source gives page 0, the same as the first page.
    explicit HorizontalPageEvent(rml::Event* source);

    /// Counted from 0.
    int page;
};

/// The element needs the style property "scroll-bottom-threshold".
struct BottomThresholdEvent final : ViewEventKind<BottomThresholdEvent> {
    static constexpr std::string_view NAME = "BottomThreshold";
    explicit BottomThresholdEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

/// Comes once, when the gesture starts.
struct RefreshEvent : ViewEvent {
    using ViewEvent::ViewEvent;

    // `ViewEventKind` asks its `Base` for the engine event, so this static version hides the
    // general one without being virtual: "PullRefresh" gives "pullrefreshenable", while the
    // callback stays "onPullRefresh".
    static std::string EngineEventFor(std::string_view name) { return ViewEvent::EngineEventFor(name) + "enable"; }
};

/// The element needs the style property "pull-refresh-height".
struct PullRefreshEvent final : ViewEventKind<PullRefreshEvent, RefreshEvent> {
    static constexpr std::string_view NAME = "PullRefresh";
    explicit PullRefreshEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

/// The element needs the style property "lift-refresh-height".
struct LiftRefreshEvent final : ViewEventKind<LiftRefreshEvent, RefreshEvent> {
    static constexpr std::string_view NAME = "LiftRefresh";
    explicit LiftRefreshEvent(rml::Event* /*source*/ = nullptr) : ViewEventKind(NAME) {}
};

struct FeedPullBeginEvent final : ViewEventKind<FeedPullBeginEvent> {
    static constexpr std::string_view NAME = "FeedPullBegin";
    FeedPullBeginEvent() : ViewEventKind(NAME) {}
};

struct FeedPullEndEvent final : ViewEventKind<FeedPullEndEvent> {
    static constexpr std::string_view NAME = "FeedPullEnd";
    FeedPullEndEvent() : ViewEventKind(NAME) {}
};

// Animation

struct AnimationEvent : ViewEvent {
    AnimationEvent(std::string_view name, rml::Event* source);

    std::string animation_name;
};

struct AnimationStartEvent final : ViewEventKind<AnimationStartEvent, AnimationEvent> {
    static constexpr std::string_view NAME = "AnimationStart";
    explicit AnimationStartEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

struct AnimationEndEvent final : ViewEventKind<AnimationEndEvent, AnimationEvent> {
    static constexpr std::string_view NAME = "AnimationEnd";
    explicit AnimationEndEvent(rml::Event* source = nullptr) : ViewEventKind(NAME, source) {}
};

// Carries an id given by the code that raises it, where `AnimationEndEvent` reads its own from the
// engine event.
struct AnimateCompleteEvent final : ViewEventKind<AnimateCompleteEvent> {
    static constexpr std::string_view NAME = "AnimateComplete";
    explicit AnimateCompleteEvent(std::string id) : ViewEventKind(NAME), anim_id(std::move(id)) {}

    std::string anim_id;
};

} // namespace veldrane
