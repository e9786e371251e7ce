/*
 * Carries events through the element tree and drives what changes an element over time, such as
 * animations, particles and marquees. DispatchEvent picks how far an event travels, dispatchBelow
 * walks it down the chain of hosts and back up, and deliver hands it to an element's inline
 * handler and registered listeners. The listener list is created on first use. Moving parts join
 * the document's list of advancing elements through requestFrames, and advance moves them and
 * reports whether there is more to do.
 */
#include "base/Errors.h"
#include "base/Log.h"
#include "base/StackTrace.h"
#include "platform/rml/Context.h"
#include "platform/rml/Listeners.h"
#include "platform/rml/animation/Animator.h"
#include "platform/rml/style/Cascade.h"
#include "platform/rml/style/StyleParser.h"
#include "platform/rml/style/Tokens.h"

#include <cmath>

namespace veldrane::rml {

namespace {

/// These say something about one element only, so no ancestor hears them in either phase.
constexpr std::string_view kLocalEvents[] = {
    "load",
    "unload",
    "show",
    "hide",
    "resize",
    "update",
    "focus",
    "blur",
    "scroll",
    "animationstart",
    "animationend",
    "horizontalpage",
    "bottomthreshold",
    "pullrefreshenable",
    "liftrefreshenable",
};

bool isLocal(std::string_view type) {
    return std::ranges::find(kLocalEvents, type) != std::end(kLocalEvents);
}

// The returned pointer leads into the element's attribute list, so it holds only until that list
// changes. The type "click" matches the attribute "onclick", and an empty value counts as no
// handler.
const std::string* inlineHandler(const Element& element, std::string_view type) {
    for (const auto& [name, value] : element.GetAttributes()) {
        if (name.starts_with("on") && std::string_view(name).substr(2) == type && !value.empty())
            return &value;
    }
    return nullptr;
}

} // namespace

Listeners& Element::listeners() {
    if (!_listeners)
        _listeners = std::make_unique<Listeners>();
    releaseAtUnload();
    return *_listeners;
}

Connection Element::AddEventListener(std::string_view type, EventHandler handler, Phase phase) {
    if (owner() && owner()->IsUnloaded())
        return {};
    return listeners().add(type, std::move(handler), phase);
}

// Replace drops the earlier bindings of the type even when the document has been unloaded and
// nothing new is bound. An element without a document still gets its binding after the log entry.
EventBinding Element::BindEvent(std::string_view type, EventHandler handler, BindMode mode) {
    if (mode == BindMode::Replace)
        UnbindEvent(type);
    if (!owner())
        log::critical("Trying to call BindEvent on an element with no document! This will leak!");
    else if (owner()->IsUnloaded())
        return EventBinding::None;
    return listeners().bind(type, std::move(handler));
}

void Element::UnbindEvent(std::string_view type, EventBinding binding) {
    // Listeners::unbind takes None to mean any binding, so None is kept from it here and merely
    // reported.
    if (!_listeners || (binding != EventBinding::None && _listeners->unbind(type, binding)))
        return;
    if (owner() && !owner()->IsUnloaded())
        log::warning("no such handler registered for element: %s", stackTrace());
}

void Element::UnbindEvent(std::string_view type) {
    if (_listeners)
        _listeners->unbind(type);
}

void Element::UnbindEvent() {
    // An empty type matches every type in Listeners::unbind. Connections made by AddEventListener
    // are not in that list and stay.
    UnbindEvent({});
}

bool Element::HasEventListener(std::string_view type) const {
    return (_listeners && _listeners->has(type)) || inlineHandler(*this, type);
}

void Element::deliver(Event& event, Phase phase) {
    const auto isLive = [&] { return !owner() || !owner()->IsUnloaded(); };
    event._current = this;
    // The inline handler runs before the listeners, and in the bubble phase alone. Its text is
    // copied because the script may change the attribute it came from.
    if (const std::string* handler = phase == Phase::Bubble && isLive() ? inlineHandler(*this, event._type) : nullptr)
        protect([&, source = *handler] { ScriptHost::GetInstance().runHandler(*this, source, event); });
    if (_listeners)
        _listeners->emit(event, phase);
    event._current = nullptr;
}

bool Element::DispatchEvent(std::string_view type, Value parameters) {
    // With the host as limit, the path of a local event holds just this element.
    return dispatchBelow(isLocal(type) ? host() : nullptr, type, std::move(parameters));
}

bool Element::dispatchBelow(const Element* limit, std::string_view type, Value parameters) {
    // These references keep the path alive while handlers run, even if one takes elements out of
    // the tree. The target is path[0] and the outermost host comes last.
    std::vector<Ref<Element>> path;
    for (Element* current = this; current && current != limit; current = current->host())
        path.emplace_back(current);
    const Ref<Context> context = limit || isLocal(type) || !isAttached() ? nullptr : GetContext();
    const Ref<Event> held = make<Event>(std::string(type), *this, std::move(parameters));
    Event& event = *held;

    if (context)
        context->deliver(event, Phase::Capture);
    // For a button in a panel in a document, capture visits document, panel and button, and
    // bubbling then visits button and panel and document. A stop on the way down, before the
    // button, keeps the event from the button too.
    for (std::size_t i = path.size(); i-- > 0 && event.IsPropagating();) {
        path[i]->deliver(event, Phase::Capture);
        // The target hears both phases, even if its own listener stops the event.
        if (i == 0)
            deliver(event, Phase::Bubble);
    }
    for (std::size_t i = 1; i < path.size() && event.IsPropagating(); ++i)
        path[i]->deliver(event, Phase::Bubble);
    if (context && event.IsPropagating())
        context->deliver(event, Phase::Bubble);

    // A stopped event skips the element's own reaction, except that local events reach handleEvent
    // regardless.
    if (event.IsPropagating() || isLocal(type))
        handleEvent(event);
    return event.IsPropagating();
}

void Element::Click() {
    // The click lands on the middle of the bounds as drawn, rounded down: a left edge of 10 and a
    // width of 25 give 22. Without a box both coordinates are 0 and the event is still sent.
    const RectF bounds = GetRenderedBounds();
    DispatchEvent("click", {{"mouse_x", std::floor(bounds.left() + bounds.size.w / 2)},
                            {"mouse_y", std::floor(bounds.top() + bounds.size.h / 2)}});
}

bool Element::Focus() {
    // The reference keeps the element alive through whatever the change of focus sets off, since
    // HasFocus is asked afterwards.
    const Ref<Element> self = this;
    if (const Ref<Context> context = isAttached() ? GetContext() : nullptr)
        context->setFocus(this);
    return HasFocus();
}

void Element::Blur() {
    if (HasFocus())
        GetContext()->setFocus(nullptr);
}

bool Element::HasFocus() const {
    const Ref<Context> context = GetContext();
    return context && context->GetFocusElement() == this;
}

void Element::Animate(std::string_view id, std::string_view declarations, double duration, std::string_view easing,
                      bool raiseEnd) {
    Animator::Of(*this).tween(id, {{1, parseDeclarations(declarations, {id})}}, duration, easing, raiseEnd);
}

void Element::AnimateKeyframes(std::string_view id, std::string_view keyframes, double duration,
                               std::string_view easing, bool raiseEnd) {
    Animator::Of(*this).tween(id, parseKeyframes(keyframes, {id}), duration, easing, raiseEnd);
}

void Element::PlayAnimation(AnimationRequest request) {
    SetProperty("animation-name", request.name);
    SetProperty("animation-duration", request.duration);
    SetProperty("animation-timing-function", request.timing);
    if (request.callback) {
        // The handler needs the id that BindEvent returns only after the handler has been made, so
        // both share this slot. The handler uses it to unbind itself, which makes the callback run
        // once.
        const auto binding = std::make_shared<EventBinding>();
        *binding = BindEvent("animationend", [this, binding, callback = std::move(request.callback)](Event&) {
            UnbindEvent("animationend", *binding);
            callback();
        });
    }
    if (request.iterations)
        SetProperty("animation-iteration-count", request.iterations);
}

void Element::SetAnimationTime(std::string_view name, double normalizedTime, bool animateTo) {
    // Pending style changes take effect before the animator is consulted; CancelAnimation and
    // IsAnimating do the same.
    cascade::update(*this);
    Animator::Of(*this).seek(name, normalizedTime, animateTo);
}

void Element::CancelAnimation(std::string_view id) {
    cascade::update(*this);
    if (_state->animator)
        _state->animator->cancel(id);
}

bool Element::IsAnimating(std::string_view id) {
    cascade::update(*this);
    return _state->animator && _state->animator->isRunning(id);
}

void Element::StartParticleEffect() {
    const std::string file = GetProperty("particle-effect-filename");
    const std::string name(tokens::unquoted(file));
    _state->particles = name.empty() ? nullptr : ImageProvider::GetInstance().createParticleEffect(*this, name);
    releaseAtUnload();
    requestFrames();
}

void Element::StopParticleEffect() {
    _state->particles.reset();
}

bool Element::HasParticleEffect() const {
    return static_cast<bool>(_state->particles);
}

void Element::requestFrames() {
    // While the flag is up, further requests add nothing, so repeated calls do not put the element
    // in the list twice.
    if (!std::exchange(_state->wantsFrames, true) && owner())
        owner()->documentState().advancing.emplace_back(this);
}

bool Element::advance(double seconds) {
    if (_state->marquee)
        _state->marquee->travelled += _state->marquee->speed * styleOf(*this).units.pointScale * seconds;
    if (const Ref<Picture> particles = isAttached() ? _state->particles : nullptr)
        particles->advance(seconds);
    // Both results are taken before they are combined, because a plain "or" of the two calls would
    // leave the animator standing still whenever the scroller moved.
    const bool scrolls = _state->scroller && _state->scroller->advance(seconds);
    const bool animates = _state->animator && _state->animator->advance(seconds);
    return scrolls || animates || _state->marquee || _state->particles;
}

} // namespace veldrane::rml
