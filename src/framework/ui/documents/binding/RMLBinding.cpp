/*
 * Binds a document's elements to data. A bind releases the element's earlier state, sends each
 * bindable attribute to its handler or to the pattern code, and then descends into the children
 * unless a handler forbids it. What an attribute sets up is stored in a per-element state, from
 * which unbind and shutdown release it. The first bind may run as a task that yields now and then,
 * and later ones run directly. Handlers can unbind elements or shut the binding down in the middle
 * of a walk, so the code holds references and checks again after calling out.
 */
#include "framework/ui/documents/binding/RMLBinding.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ScopeExit.h"
#include "base/ShownText.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/binding/BindingRegistry.h"
#include "framework/ui/documents/binding/BoundElement.h"
#include "framework/ui/documents/binding/Pattern.h"
#include "framework/ui/documents/binding/RMLBindingConfig.h"
#include "framework/ui/documents/scripts/DocumentScopes.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "platform/app/SystemTime.h"

namespace veldrane {

namespace {

constexpr double kSecondsBetweenYields = 0.1;
constexpr std::size_t kLeastSweepSize = 256;

/// The attribute through which an element shows a bound value; empty for one that shows it as text.
std::string_view valueAttribute(const rml::Element& element) {
    const std::string& tag = element.GetTagName();
    if (tag == "input" || tag == "textarea" || tag == "progress")
        return "value";
    return tag == "img" ? "src" : "";
}

/// Such an attribute holds data, perhaps a player's text, which a later bind must not take for expressions.
bool holdsBoundValue(const rml::Element& element, std::string_view attribute) {
    // On an img with qd-bind, src is skipped but other attributes still fill. For a tag that shows
    // text, valueAttribute is empty and matches no attribute name.
    return attribute == valueAttribute(element) &&
           (element.HasAttribute("qd-bind") || element.HasAttribute("qd-model"));
}

// Attribute values are set as they are; only inner text is localized, unless it is empty or the
// element has donttranslate.
void showText(rml::Element& element, const std::string& text) {
    if (const std::string_view attribute = valueAttribute(element); !attribute.empty())
        element.SetAttribute(attribute, text);
    else
        element.SetInnerText(text.empty() || element.HasAttribute("donttranslate") ? text : localize(text));
}

} // namespace

RMLBinding::RMLBinding(UIDocument& document)
    : _doc(document.isClosing() ? nullptr : &document), _scope(baseScope(document)) {}

RMLBinding::~RMLBinding() = default;

void RMLBinding::init() {
    // A document that was already closing left _doc null, so there is no unload to wait for.
    // Otherwise the listener's reference keeps the binding alive until then.
    if (_doc)
        _doc->AddUnloadListener([self = Ref(this)] { self->shutdown(); }).keep();
}

void RMLBinding::AddTagHandler(std::string_view tag, std::string_view attribute, Handler handler) {
    BindingRegistry::GetInstance().addTagHandler(tag, attribute, std::move(handler));
}

void RMLBinding::IgnoreBindChildrenOnAttr(std::string_view attribute) {
    BindingRegistry::GetInstance().ignoreChildrenOn(attribute);
}

void RMLBinding::AddComponentClass(std::string_view name, ComponentFactory factory) {
    if (!BindingRegistry::GetInstance().componentClasses.emplace(name, std::move(factory)).second)
        log::error("Cannot register the component class %s again", name);
}

void RMLBinding::ToggleAttributeLog() {
    bool& logs = BindingRegistry::GetInstance().logsAttributes;
    // While this is on, bindableAttributes lets every attribute through, so that dispatch can log
    // those without a handler too. Template lists that are already cached keep the attributes they
    // were made with.
    logs = !logs;
}

Evaluator RMLBinding::VarFuncFromName(std::string_view text, Ref<Scope> scope) {
    return {BindingExpression::Parse(text), std::move(scope)};
}

Value RMLBinding::GetVarFromName(std::string_view text, Ref<Scope> scope) {
    // Evaluates once and attaches no listener, so later changes to the value go unnoticed.
    return VarFuncFromName(text, std::move(scope))();
}

void RMLBinding::bind(const Ref<rml::Element>& element, const Value& scope, const Ref<rml::Element>& templateElement) {
    // Handlers run below may drop the last outside reference to this binding.
    const Ref<RMLBinding> alive(this);
    bindScoped(element, _processScope(scope), templateElement);
}

void RMLBinding::bindChildren(const Ref<rml::Element>& element, const Value& scope,
                              const Ref<rml::Element>& templateElement) {
    const Ref<RMLBinding> alive(this);
    if (element)
        bindEachChild(element, _processScope(scope), templateElement);
}

void RMLBinding::unbind(const Ref<rml::Element>& element, bool recursive) {
    const Ref<RMLBinding> alive(this);
    if (const Ref<BoundElement> state = findState(element.get())) {
        state->release();
        // A listener may have bound the element again or replaced its state during the release.
        // The entry goes only if it is still this state and holds nothing worth keeping.
        if (!state->isBound() && !state->outlastsUnbind() && state == findState(element.get()))
            _elements.erase(element.get());
    }
    unbindChildren(element, recursive);
}

void RMLBinding::unbindChildren(const Ref<rml::Element>& element, bool recursive) {
    if (!element || !recursive)
        return;
    for (const Ref<rml::Element>& child : element->Children())
        unbind(child, true);
}

void RMLBinding::shutdown() {
    const Ref<RMLBinding> alive(this);
    if (std::exchange(_shuttingDown, true))
        return;
    if (const Ref<Task> task = std::exchange(_bind_task, nullptr))
        task->cancel();
    clearLoadCompletionListeners();

    // Copied first, since unbind listeners may add or erase entries of _elements while they run.
    std::vector<Ref<BoundElement>> states;
    for (const auto& [element, state] : _elements)
        states.push_back(state);
    for (const Ref<BoundElement>& state : states)
        state->release();
    _elements.clear();
    _on_kb_show = nullptr;
    _on_kb_hide = nullptr;
    _doc = nullptr;
}

void RMLBinding::addLoadCompletionListener(std::function<void()> listener) {
    // runFirstBind calls the listener once, after the first bind has finished and yielded.
    if (isUsable())
        _load_completion_listeners.push_back(std::move(listener));
}

Connection RMLBinding::addElementUnbindListener(const Ref<rml::Element>& element, std::function<void()> listener) {
    BoundElement* state = stateOf(element);
    // Connects to the element's state, creating it if needed; without a state the caller gets an
    // empty connection.
    return state ? state->onUnbind.connect([listener = std::move(listener)] { protect(listener); }) : Connection();
}

void RMLBinding::keepWhileBound(const Ref<rml::Element>& element, Connection connection) {
    if (BoundElement* state = stateOf(element))
        state->connections += std::move(connection);
}

void RMLBinding::setElementData(const Ref<rml::Element>& element, Key key, Value value) {
    // This data lasts until the next release, so a rebind starts without it.
    if (BoundElement* state = stateOf(element))
        state->data.set(key, std::move(value));
}

Value RMLBinding::getElementData(const Ref<rml::Element>& element, Key key) const {
    const BoundElement* state = findState(element.get());
    return state ? state->data[key] : Value();
}

Value RMLBinding::getCustomObject(const Ref<rml::Element>& element) const {
    const BoundElement* state = findState(element.get());
    return state ? state->customObject : Value();
}

void RMLBinding::setCustomObject(const Ref<rml::Element>& element, Value object) {
    if (BoundElement* state = stateOf(element))
        state->customObject = std::move(object);
}

const rml::ElementMap* RMLBinding::getTemplates(const Ref<rml::Element>& element) const {
    const BoundElement* state = findState(element.get());
    // Points into the element's state, so it is valid only until the templates are replaced or the
    // state is erased.
    return state && state->templates ? &*state->templates : nullptr;
}

void RMLBinding::setTemplates(const Ref<rml::Element>& element, rml::ElementMap templates) {
    if (BoundElement* state = stateOf(element))
        state->templates = std::move(templates);
}

bool RMLBinding::_bindAny(const BindSite& site, ValueFunc update) {
    const Ref<BindingExpression> expression = parseOrComplain(site);
    if (!expression)
        return false;
    auto refresh = [evaluate = Evaluator{expression, site.scope}, update = std::move(update)] { update(evaluate()); };
    // The listeners are attached before the first update runs, so a change made by that update is
    // noticed.
    track(site, {expression}, std::move(refresh))->update();
    return true;
}

void RMLBinding::_handleListeners(const BindSite& site, std::vector<Ref<BindingExpression>> expressions,
                                  std::function<void()> update) {
    track(site, std::move(expressions), std::move(update));
}

Ref<ChangeTracker> RMLBinding::track(const BindSite& site, std::vector<Ref<BindingExpression>> expressions,
                                     std::function<void()> update) {
    Ref<ChangeTracker> tracker = make<ChangeTracker>(std::move(expressions), site.scope, std::move(update));
    tracker->listen();
    // A tracker with nothing to observe is not stored. The caller can still run its update once
    // through the returned reference, after which it goes away.
    if (BoundElement* state = tracker->isListening() ? stateOf(site.element) : nullptr)
        state->trackers.push_back(tracker);
    return tracker;
}

RMLBinding::ValueFunc RMLBinding::_getBindValueFunc(const Ref<rml::Element>& element, Formatter formatter) {
    return [self = Ref(this), element, formatter = std::move(formatter)](const Value& value) {
        // A value that tests false is shown as empty text, and the formatter receives that empty
        // string.
        const Value shown = value ? value : Value("");
        // Keeps the value from before formatting.
        self->setElementData(element, ORIGINAL_BIND_VALUE, shown);
        showText(*element, formatter ? formatter(shown) : shownText(shown));
    };
}

Ref<Scope> RMLBinding::_processScope(const Value& scope, const Ref<Scope>& parent) const {
    if (scope.isAbsent())
        return _scope;
    const Ref<Scope>& outer = parent ? parent : _scope;
    const Ref<Scope> given = scope.as<Scope>();
    // A scope that already has a parent is used as it is. Other values, including a scope without
    // a parent, are wrapped so that they sit inside the outer scope.
    return given && given->parent() ? given : make<Scope>(scope, outer);
}

Value RMLBinding::getField(Key key) const {
    if (key == "bind"_k)
        return scriptFunction([](RMLBinding& self, Ref<rml::Element> element, const Value& scope,
                                 Ref<rml::Element> pattern) { self.bind(element, scope, pattern); });
    if (key == "bindChildren"_k)
        return scriptFunction([](RMLBinding& self, Ref<rml::Element> element, const Value& scope,
                                 Ref<rml::Element> pattern) { self.bindChildren(element, scope, pattern); });
    if (key == "unbind"_k)
        return scriptFunction(
            [](RMLBinding& self, Ref<rml::Element> element, bool recursive) { self.unbind(element, recursive); });
    return {};
}

void RMLBinding::bindScoped(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                            const Ref<rml::Element>& templateElement) {
    if (!element || !isUsable())
        return;
    // The flag is set by the first usable call even if async loading is off. The children of that
    // first bind come back through here and must be bound directly, not each in a task of its own.
    if (std::exchange(_bind_task_launched, true) || !RMLBindingConfig::GetInstance().ShouldAsyncLoad())
        return bindNow(element, scope, templateElement);
    _bind_task = TaskScheduler::GetInstance().spawn(
        [self = Ref(this), element, scope, templateElement] { self->runFirstBind(element, scope, templateElement); });
}

void RMLBinding::runFirstBind(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                              const Ref<rml::Element>& templateElement) {
    {
        // The layout stays locked while elements change, and the block ends the lock before the
        // yield below.
        const rml::LayoutLock lock(_doc);
        bindNow(element, scope, templateElement);
    }
    TaskScheduler::GetInstance().yield();

    // Cleared before the listeners run, so that binds they start do not yield.
    _bind_task = nullptr;
    // The list is taken out first, so a listener may add another without disturbing the loop. Each
    // call checks again, because the yield or an earlier listener may have shut the binding down.
    for (const auto& listener : std::exchange(_load_completion_listeners, {})) {
        if (isUsable())
            protect(listener);
    }
}

void RMLBinding::yieldIfOverdue() {
    // Only code inside the running bind task may yield; a direct bind goes through in one go.
    if (!_bind_task || !_bind_task->isRunning())
        return;
    const double now = systemTime();
    if (!_last_update_ts)
        _last_update_ts = now;
    // With the clock started at 10.00, a call at 10.05 goes on and one at 10.12 yields.
    if (now - *_last_update_ts <= kSecondsBetweenYields)
        return;

    _last_update_ts = now;
    // The layout is unlocked for the time away and locked again on return. The guard captures the
    // document itself, since a shutdown during the yield sets _doc to null.
    _doc->LockLayout(false);
    const ScopeExit relock([document = _doc] { document->LockLayout(true); });
    TaskScheduler::GetInstance().yield();
}

void RMLBinding::bindNow(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                         const Ref<rml::Element>& templateElement) {
    yieldIfOverdue();
    // Without this, a rebind would add a second set of trackers and listeners to the first.
    unbind(element);

    bool descends = true;
    // Both calls return a copy, so moving the strings out below leaves the cached template list
    // whole.
    for (rml::Attribute& attribute :
         templateElement ? getTemplateAttributes(templateElement) : bindableAttributes(*element)) {
        // The yield above or the previous handler may have shut the binding down.
        if (!isUsable())
            return;
        const BindSite site{this,           element, scope, std::move(attribute.name), std::move(attribute.value),
                            templateElement};
        // One such result is enough to skip the children, but the remaining attributes are still
        // bound.
        if (dispatch(site) == IGNORE_CHILDREN)
            descends = false;
    }
    if (descends)
        bindEachChild(element, scope, templateElement);
}

void RMLBinding::bindEachChild(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                               const Ref<rml::Element>& templateElement) {
    // Children of downloaded markup are not visited, so this walk evaluates no expressions in
    // them.
    if (!element->HasChildNodes() || InlineHandlers::HoldsDownloadedMarkup(*element))
        return;
    Ref<rml::Element> templateChild;
    bool templateHasMore = bool(templateElement);
    for (const Ref<rml::Element>& child : element->Children()) {
        // A spinner has no counterpart in the template.
        if (child->GetId() == kLoadingSpinnerId)
            continue;
        // Children and template children are walked in step. With two template children and three
        // children, the third gets null and is bound by its own attributes. The flag then stays
        // false, so the template is not started again from its first child.
        if (templateHasMore)
            templateChild = templateElement->NextChild(templateChild);
        templateHasMore = bool(templateChild);
        // A handler of an earlier sibling may have moved or removed this child.
        if (element == child->parent())
            bindScoped(child, scope, templateChild);
    }
}

RMLBinding::Attributes RMLBinding::bindableAttributes(const rml::Element& element) const {
    const BindingRegistry& registry = BindingRegistry::GetInstance();
    const BoundElement* state = findState(&element);
    Attributes bindable;
    for (const auto& [name, value] : element.GetAttributes()) {
        // Once filled, the attribute holds the result and no longer the expression: class="{{a}}"
        // may now read "red". The saved pattern lets a rebind evaluate it again.
        if (const std::string* pattern = state ? state->findPattern(name) : nullptr)
            bindable.push_back({name, *pattern});
        else if (registry.logsAttributes || registry.find(element.GetTagName(), name).handler ||
                 Pattern::HasSegment(value))
            bindable.push_back({name, value});
    }
    return bindable;
}

RMLBinding::Attributes RMLBinding::getTemplateAttributes(const Ref<rml::Element>& templateElement) {
    BoundElement* state = stateOf(templateElement);
    if (!state)
        return {};
    // Worked out once per template element, since many elements may be bound from the same one.
    if (!state->templateAttributes)
        state->templateAttributes = bindableAttributes(*templateElement);
    return *state->templateAttributes;
}

RMLBinding::HandlerResult RMLBinding::dispatch(const BindSite& site) {
    const BindingRegistry& registry = BindingRegistry::GetInstance();
    if (registry.logsAttributes)
        log::info("Binding attr %s=\"%s\"", site.name, site.value);

    const BindingRegistry::Match match = registry.find(site.element->GetTagName(), site.name);
    // A pattern attribute gives no result of its own, so this default lets the children be bound.
    HandlerResult result = BIND_CHILDREN;
    protect([&] {
        if (match.handler)
            result = (*match.handler)(site);
        else
            _bindPattern(site);
    });
    // A registered ignore overrides what the handler returned.
    return match.ignoresChildren ? IGNORE_CHILDREN : result;
}

void RMLBinding::_bindPattern(const BindSite& site) {
    // Attribute logging also sends plain attributes here, so the braces are checked again.
    if (!Pattern::HasSegment(site.value) || holdsBoundValue(*site.element, site.name))
        return;
    // Saved before the first fill overwrites the attribute, and only once per name.
    if (BoundElement* state = stateOf(site.element); !state->findPattern(site.name))
        state->patterns.push_back({site.name, site.value});

    Pattern pattern(site.value);
    // Taken before the pattern is moved into the update.
    std::vector<Ref<BindingExpression>> expressions = pattern.expressions();
    auto update = [self = Ref(this), pattern = std::move(pattern), element = site.element, scope = site.scope,
                   name = site.name] {
        std::string text = pattern.fill(*scope);
        // A refill replaces the whole attribute, so classes stored by other code are added back
        // each time. No space is put in between.
        if (name == "class")
            text += self->getElementData(element, INVISIBLE_CLASS).text() +
                    self->getElementData(element, EXTRA_CLASS).text();
        element->SetAttribute(name, text);
    };
    track(site, std::move(expressions), std::move(update))->update();
}

BoundElement* RMLBinding::findState(const rml::Element* element) const {
    const auto found = _elements.find(element);
    return found == _elements.end() ? nullptr : found->second.get();
}

BoundElement* RMLBinding::stateOf(const Ref<rml::Element>& element) {
    if (!element || !isUsable())
        return nullptr;
    if (BoundElement* state = findState(element.get()))
        return state;
    // Sweeping only when the map reaches a threshold keeps the cost of a new state low on average.
    if (_elements.size() >= _nextSweepSize)
        forgetDroppedElements();
    return _elements.emplace(element.get(), make<BoundElement>(element)).first->second.get();
}

/// What outlasts an unbind is of no use once nothing else holds the element.
void RMLBinding::forgetDroppedElements() {
    std::vector<Ref<BoundElement>> dropped;
    for (const auto& [element, state] : _elements) {
        // A count of 1 means that only the state's own reference still holds the element.
        if (element->useCount() == 1 && !state->isBound())
            dropped.push_back(state);
    }
    // Erased in a second pass, as erasing inside the loop above would invalidate its iterator.
    for (const Ref<BoundElement>& state : dropped)
        _elements.erase(state->element.get());
    // With 300 states left the next sweep comes at 600; with 50 left it comes at 256.
    _nextSweepSize = std::max(kLeastSweepSize, 2 * _elements.size());
}

RMLBinding& BindVariant::BindingOf(UIDocument& document) {
    return document.attachment<RMLBinding>();
}

void BindVariant::Bind(UIDocument& document, std::string_view id, const Value& scope) {
    // An id that matches no element is ignored without a log entry.
    if (const Ref<rml::Element> element = document.GetElementById(id))
        BindingOf(document).bind(element, scope);
}

} // namespace veldrane
