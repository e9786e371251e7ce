#pragma once

#include "base/FunctionRef.h"
#include "base/Markup.h"
#include "base/Signal.h"
#include "base/math/Rect.h"
#include "platform/rml/Event.h"
#include "platform/rml/Node.h"

#include <memory>

namespace veldrane::rml {

class Context;
class Document;
class Listeners;
class Painter;
class Scroller;
struct ElementState;

struct Attribute {
    std::string name, value;
};

/// Names one handler given to `BindEvent`.
enum class EventBinding : std::uint32_t { None };

enum class BindMode { Replace, Append };

/// The arguments of `PlayAnimation`.
struct AnimationRequest {
    std::string name;
    double duration = 0;
    std::string timing = "linear";
    /// Runs at the next "animationend", in place of the element's other bound handlers of that event.
    std::function<void()> callback;
    /// A number, or "infinite".
    Value iterations;
};

/// One element of a document. Make elements with `Document::CreateElement` or from markup; docs/markup.md describes
/// tags, properties and events.
///
/// The tree operations see elements only and step over text. Positions count from 0. Lengths are document pixels.
class Element : public Node {
public:
    static constexpr std::string_view kHideClass = "hide";
    static constexpr std::string_view kIgnoreClicksClass = "ignore-clicks";
    static constexpr std::string_view kPassthroughClicks = "passthrough-clicks";
    static constexpr std::string_view kPassthroughDocument = "passthrough-document";

    Element(std::string tag, Document* owner);
    ~Element() override;

    const std::string& GetTagName() const { return _tag; }
    const std::string& GetId() const { return _id; }
    void SetId(std::string_view id) { SetAttribute("id", id); }

    // Tree

    /// A detached element still belongs to the document that made it.
    Ref<Document> GetOwnerDocument() const;
    Ref<Context> GetContext() const;
    Ref<Element> GetParentNode() const { return parent(); }
    Ref<Element> GetFirstChild() const;
    Ref<Element> GetLastChild() const;
    Ref<Element> GetNextSibling() const;
    Ref<Element> GetPreviousSibling() const;
    Ref<Element> GetChild(std::size_t index) const;
    std::size_t GetNumChildren() const;
    bool HasChildNodes() const { return !_nodes.empty(); }
    /// The first child, or the one after `child`.
    Ref<Element> NextChild(const Ref<Element>& child = {}) const;
    /// A copy of the list, so the tree may change while it is walked.
    std::vector<Ref<Element>> Children() const;
    /// Whether `other` is this element or lies below it.
    bool Contains(const Element& other) const;

    /// The first descendant with that id, in document order. Ids may repeat.
    Ref<Element> GetElementById(std::string_view id) const;
    std::vector<Ref<Element>> GetElementsByTagName(std::string_view tag) const;
    std::vector<Ref<Element>> GetElementsByClassName(std::string_view name) const;
    /// The first element, starting with this one, whose attribute has the value. A missing attribute reads as "".
    Ref<Element> GetChildByAttr(std::string_view name, std::string_view value);
    /// Looks each id up below the element that the one before it found, entering the documents of iframes.
    Ref<Element> GetChildByIdPath(const std::vector<std::string>& ids);

    /// Both take the child away from any parent that it has, and return false when it would contain itself or lie
    /// too deep. Without an `adjacent` that is a child of this element, `InsertBefore` appends.
    bool AppendChild(const Ref<Element>& child) { return InsertBefore(child, {}); }
    bool InsertBefore(const Ref<Element>& child, const Ref<Element>& adjacent);
    bool RemoveChild(const Ref<Element>& child);
    bool RemoveFromParent();
    void RemoveAllChildren();
    /// A detached deep copy with the same attributes and properties, and no listeners.
    Ref<Element> Clone() const;

    /// Appends the result of `Document::CreateFragmentFromRML` or `CreateFragmentFromComponent` and returns it.
    Ref<Element> AppendChildFromRML(const Markup& rml, bool dontWrapWithDiv = false);
    Ref<Element> AppendChildFromComponent(std::string_view name, bool dontWrapWithDiv = false);

    // Content

    /// Bare text in the markup is a translation key, except within `val` or "donttranslate". Malformed markup is
    /// logged, leaves the element as it was and gives false.
    bool SetInnerRML(const Markup& rml);
    Markup GetInnerRML() const;
    /// Shown as it stands: neither parsed nor translated.
    void SetInnerText(std::string_view text);
    /// One line that scrolls, at `speed` points a second, when it does not fit.
    void SetInnerMarqueeText(std::string_view text, double speed);
    std::optional<double> GetMarqueeSpeed() const;
    void SetLocalizedText(std::string_view key, const Value& values = {});
    /// All the text below this element.
    std::string GetInnerText() const;
    /// Logs the inner markup.
    void Print() const;

    /// The value of an `input`, `textarea` or `progress`; it is the attribute "value". Setting it raises no event.
    virtual std::string GetValue() const { return GetAttribute("value"); }
    void SetValue(const Value& value) { SetAttribute("value", value); }

    // Attributes and classes

    std::string GetAttribute(std::string_view name, std::string_view fallback = {}) const;
    /// The attribute read as a number; the fallback when it is missing or is none.
    double GetNumberAttribute(std::string_view name, double fallback = 0) const;
    /// Null when missing. Valid until the attributes change.
    const std::string* FindAttribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
    const std::vector<Attribute>& GetAttributes() const { return _attributes; }
    /// Stores the value's text. The two pass-through attributes count by their presence, so a false-like value
    /// removes them.
    void SetAttribute(std::string_view name, const Value& value);
    void RemoveAttribute(std::string_view name);

    bool IsClassSet(std::string_view name) const;
    void SetClass(std::string_view name, bool on);
    void AddClass(std::string_view name) { SetClass(name, true); }
    void RemoveClass(std::string_view name) { SetClass(name, false); }
    void SwitchClass(std::string_view oldName, std::string_view newName);
    std::string GetClassNames() const { return GetAttribute("class"); }
    void SetClassNames(std::string_view names) { SetAttribute("class", names); }

    // Style

    /// A number is a length in pixels where a length is wanted. An empty or absent value removes the property; a
    /// malformed one is logged and gives false.
    bool SetProperty(std::string_view name, const Value& value);
    void RemoveProperty(std::string_view name);
    /// The text that wins the cascade, as it was written; "" for an unknown property that nothing sets.
    std::string GetProperty(std::string_view name);
    /// The number in that text, without its unit, or a keyword's position among those of its property.
    double GetNumberProperty(std::string_view name, double fallback = 0);
    /// Whether a rule or `SetProperty` gives the property to this very element.
    bool HasLocalProperty(std::string_view name);

    /// By its own "display" and "visibility"; a document must also be shown.
    bool IsVisible();
    /// Whether it and all its ancestors are visible.
    bool IsElementReallyVisible();
    /// The width of one line of text in this element's font.
    double GetStringWidth(std::string_view text);
    /// The height of a text wrapped at `width` in this element's font and line height, or in its font at another
    /// size. Nothing is laid out: lists use it to learn a row's height before the row exists.
    double GetWrappedTextHeight(std::string_view text, double width, std::optional<double> fontSize = {});

    // Geometry. Each read lays the document out first, unless its layout is locked.

    /// The padding box.
    double GetClientWidth();
    double GetClientHeight();
    /// The border box.
    double GetOffsetWidth();
    double GetOffsetHeight();
    /// From the padding box of the offset parent, regardless of scrolling.
    double GetOffsetLeft();
    double GetOffsetTop();
    /// The nearest positioned ancestor, or else the document.
    Ref<Element> GetOffsetParent();
    /// The border box on the screen, after scrolling and before transforms.
    PointF GetAbsoluteOffset();
    double GetAbsoluteLeft() { return GetAbsoluteOffset().x; }
    double GetAbsoluteTop() { return GetAbsoluteOffset().y; }
    /// The upright bounds of the border box as it is drawn, transforms included.
    RectF GetRenderedBounds();
    /// Lays the document out now, even under a lock.
    void UpdateLayout();

    // Scrolling. Setting an offset stops any motion and clamps it.

    Scroller& GetScroller();
    double GetScrollLeft();
    double GetScrollTop();
    void SetScrollLeft(double left);
    void SetScrollTop(double top);
    /// The size that was set, or else that of the content, which is never less than the client size.
    double GetScrollWidth();
    double GetScrollHeight();
    void SetScrollWidth(double width);
    void SetScrollHeight(double height);
    /// Scrolls the nearest scrolling ancestor until this element meets its top or bottom edge.
    void ScrollIntoView(bool alignWithTop = true);

    // Events. All listeners go when the document unloads; what one throws is reported and the rest still run.

    Connection AddEventListener(std::string_view type, EventHandler handler, Phase phase = Phase::Bubble);
    /// A listener that the element keeps. `Replace` first drops the handlers bound for that event.
    EventBinding BindEvent(std::string_view type, EventHandler handler, BindMode mode = BindMode::Replace);
    /// Drops one bound handler, those of an event, or all of them.
    void UnbindEvent(std::string_view type, EventBinding binding);
    void UnbindEvent(std::string_view type);
    void UnbindEvent();
    /// Whether a listener or an inline handler waits for the event on this element.
    bool HasEventListener(std::string_view type) const;
    /// Returns false when a listener stopped the event.
    bool DispatchEvent(std::string_view type, Value parameters = {});
    /// Raises "click" at the element's centre.
    void Click();

    /// A text field that takes the focus starts editing and raises the keyboard.
    bool Focus();
    void Blur();
    bool HasFocus() const;
    /// Ends the editing of this field, which keeps the focus.
    virtual void HideKeyboard() {}

    // Animation. Each form raises "animationend" with its id or name as "anim_id"; a cancelled one raises nothing.

    /// Moves properties from their present values to `declarations`, such as "opacity: 0; left: 50%", and leaves
    /// them there. Replaces a running animation of the same id.
    void Animate(std::string_view id, std::string_view declarations, double duration,
                 std::string_view easing = "linear", bool raiseEnd = true);
    /// The same along keyframes given as text: "0% { left: 0 } 100% { left: 9px }".
    void AnimateKeyframes(std::string_view id, std::string_view keyframes, double duration,
                          std::string_view easing = "linear", bool raiseEnd = true);
    /// Plays the `@keyframes` of that name by setting the animation properties.
    void PlayAnimation(AnimationRequest request);
    /// Holds the `@keyframes` of that name at a point from 0 to 1, to which it jumps or, with `animateTo`, plays.
    void SetAnimationTime(std::string_view name, double normalizedTime, bool animateTo = false);
    void CancelAnimation(std::string_view id);
    bool IsAnimating(std::string_view id);

    /// Plays the effect that the property "particle-effect-filename" names.
    void StartParticleEffect();
    void StopParticleEffect();
    bool HasParticleEffect() const;

    // Images and frames. Other elements ignore these.

    /// Makes an `img` show what the scene of that name renders, until its "src" is set.
    virtual void SetRenderScene(std::string_view /*sceneName*/) {}
    /// Loads a file into an `iframe` and returns it. Empty when that fails or the file is in the frame already.
    virtual Ref<Document> LoadDocument(std::string_view name, Value parameters = {});
    virtual Ref<Document> GetContentDocument() const;

    /// An element carries any named values that its users give it, until its document unloads. Bindings also see "id".
    Value getField(Key key) const override;
    bool setField(Key key, const Value& value) override;

    // What follows is for the engine's own parts.

    const std::vector<Ref<Node>>& nodes() const { return _nodes; }
    const std::vector<std::string>& classes() const { return _classes; }
    ElementState& state() const { return *_state; }
    Document* owner() const { return _owner.get(); }
    /// The parent, or for a document the iframe that shows it.
    virtual Element* host() const { return parent(); }
    /// Whether the element hangs in the tree of its document.
    bool isAttached() const;
    /// The number of ancestors, through iframes.
    int depth() const;
    /// Visits the descendants in document order until `visit` returns true, and returns that one.
    Element* findDescendant(FunctionRef<bool(Element&)> visit) const;
    /// Sets the attribute "style" from that line of that file.
    void setStyleAttribute(std::string text, std::string_view file, int line);
    void appendNode(Ref<Node> node);
    void replaceNodes(std::vector<Ref<Node>> nodes);
    std::vector<Ref<Node>> takeNodes();
    /// Dispatches an event that does not bubble as far as `limit`.
    bool dispatchBelow(const Element* limit, std::string_view type, Value parameters);
    /// Has `advance` called in every frame until it returns false.
    void requestFrames();
    virtual bool advance(double seconds);
    /// The content size of an element that has one of its own.
    virtual std::optional<SizeF> naturalSize() { return std::nullopt; }
    virtual bool keepsAspectRatio() const { return false; }
    virtual void drawContent(const Painter& /*painter*/, const RectF& /*contentBox*/) {}
    /// Whether what `drawContent` draws changes with time alone, so that the element is painted in every frame.
    virtual bool drawsOverTime() const { return false; }
    /// The element's own reaction to an event at it that nobody stopped.
    virtual void handleEvent(Event& /*event*/) {}
    /// Told where in its border box a finger that came down on it is. Returns true to keep the finger from scrolling.
    virtual bool followPointer(PointF /*point*/) { return false; }
    /// Lets go of listeners and of whatever else could keep the element alive.
    virtual void releaseResources();

protected:
    virtual void onAttributeChanged(std::string_view name);
    void setOwner(Document* owner);
    /// Makes sure that `releaseResources` is called when the document unloads, wherever the element is then.
    void releaseAtUnload();

private:
    Element* elementFrom(std::size_t index, int step) const;
    void insertNode(Ref<Node> node, std::size_t index);
    void unlink(Node& node);
    void renumberFrom(std::size_t index);
    void dropLostFocus() const;
    void storeAttribute(std::string_view name, std::string value);
    Ref<Element> appendFragment(const Ref<Element>& fragment);
    Listeners& listeners();
    void deliver(Event& event, Phase phase);

    std::string _tag;
    std::string _id;
    std::vector<std::string> _classes;
    std::vector<Attribute> _attributes;
    std::vector<Ref<Node>> _nodes;
    Weak<Document> _owner;
    std::unique_ptr<ElementState> _state;
    std::unique_ptr<Listeners> _listeners;
    Value _fields;
};

inline Element* Node::asElement() const {
    return _isText ? nullptr : static_cast<Element*>(const_cast<Node*>(this));
}

} // namespace veldrane::rml
