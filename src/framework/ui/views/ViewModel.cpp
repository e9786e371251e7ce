/*
 * Implements the model behind one element: a store of values and cells, the child models, and the
 * bindings to the element. A write goes through `set`, which updates the store and then notifies
 * listeners; an event comes back through `fireEvent`, which calls a stored function and then the
 * listeners. `bind` walks the bindings and then the children, and `_cleanupAll` ends the model in
 * two stages, the second when the frame ends. Callbacks may rebind, close or release the model
 * midway, hence the extra references, the copied lists and `_bindSerial`.
 */
#include "framework/ui/views/ViewModel.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/InputEventIntercept.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/core/CallbackBinding.h"
#include "framework/ui/views/core/ModelObserverBinding.h"
#include "framework/ui/views/kelo/KeloBridge.h"
#include "framework/ui/views/tables/TableBinding.h"

namespace veldrane {
namespace {

template <class Signals, class... Params>
void emitNamed(const Signals& signals, std::string_view name, Params&... params) {
    if (const auto found = signals.find(name); found != signals.end())
        found->second.emit(params...);
}

/// A callback may belong to the view of any ancestor, and may drop the last reference to it.
std::vector<Ref<ViewModel>> withAncestors(ViewModel& model) {
    std::vector<Ref<ViewModel>> chain;
    for (Ref<ViewModel> link(&model); link; link = link->getParent())
        chain.push_back(link);
    return chain;
}

} // namespace

/// Empties a model that has been cleaned up, once the frame has ended.
class ViewModel::Remains final : public Object {
public:
    explicit Remains(ViewModel& model) : _model(&model) {}
    ~Remains() override { _model.get()->releaseContents(); }

private:
    Ref<ViewModel> _model;
};

ViewModel::ViewModel() = default;
ViewModel::~ViewModel() = default;

Ref<ViewModel> ViewModel::Wrap(const Value& value) {
    if (Ref<ViewModel> model = value.as<ViewModel>())
        return model;
    const Ref<ViewModel> model = make<ViewModel>();
    for (const auto& [key, field] : value.fields())
        model->set(key, field);
    model->insertAll(value);
    return model;
}

void ViewModel::PrepareModel(ViewModel& model) {
    // The event handlers belong to whoever opened the view, not to its definition: a page bound while its document
    // was still loading is bound again on the document's load, and its opener must go on hearing its taps.
    NamedSignals<const Value&> handlers = std::exchange(model._eventHandlers, {});
    // Unbinding a bound model drops `_eventHandlers`, which is why they are put aside before this
    // and put back after it.
    model.clearBindings();
    model._eventHandlers = std::move(handlers);
}

// Properties

Value ViewModel::get(Key key) const {
    if (const Value* value = _values.find(key))
        return *value;
    // The reader is copied before the call, since it may write this very property, and `set` would
    // then destroy the function while it runs.
    if (const auto derived = _derived.find(key.text()); derived != _derived.end())
        return std::function(derived->second)();
    return findChild(key.text());
}

ViewModel& ViewModel::set(Key key, Value value, const ViewBinding* source) {
    if (_cleanedUp)
        return *this;
    // A write by a binding names its source and leaves an observer in place; a write from other
    // code ends the following, and so does a new observer for the same key.
    if (!source)
        stopObserving(key);
    if (value.as<ModelObserver>()) {
        observe(key, value);
        return *this;
    }
    const Value old = _values.get(key);
    // A derived property has no stored value, so writing an absent one looks like no change but
    // must still remove the reader.
    if (old == value && !isDerived(key))
        return *this;

    // The caller's text may be the very key that this write removes.
    const std::string name(key.text());
    _values.set(key, value);
    _derived.erase(name);
    if (value.isFunction() && ViewEvent::IsCallback(name) && !getBinding<CallbackFactoryBinding>())
        addBinding(make<CallbackFactoryBinding>(*this));
    notify({.value = value, .old = old, .model = *this, .key = name, .source = source});
    return *this;
}

ViewModel& ViewModel::setFormatter(std::function<void(ViewModel&, const Value&, int)> formatter) {
    return set("formatter"_k, Value::function([formatter = std::move(formatter)](Arguments arguments) {
                   formatter(*arguments[0].as<ViewModel>(), arguments[1], arguments[2].integer());
               }));
}

bool ViewModel::setField(Key key, const Value& value) {
    set(key, value);
    return true;
}

void ViewModel::derive(Key key, std::function<Value()> read) {
    _derived.insert_or_assign(std::string(key.text()), std::move(read));
    // Stored values come first in `get`, so the old one has to go or the reader would not be
    // asked. Writing to `_values` directly avoids `notify`.
    _values.set(key, {});
}

Connection ViewModel::addPropertyListener(Key key, Listener<const Change&> listener) {
    return _propertyListeners[std::string(key.text())].connect(std::move(listener.call));
}

Connection ViewModel::addTableListener(Listener<const Change&> listener) {
    return _tableListeners.connect(std::move(listener.call));
}

void ViewModel::notify(const Change& change) {
    const Ref<ViewModel> alive(this);
    if (change.operation == SET)
        emitNamed(_propertyListeners, change.key, change);
    _tableListeners.emit(change);
}

void ViewModel::observe(Key key, const Value& observer) {
    const auto binding = make<ModelObserverBinding>(*this, std::string(key.text()), observer.as<ModelObserver>());
    addBinding(binding);
    if (const Ref<rml::Element> element = _element)
        binding->bind(*element);
}

void ViewModel::stopObserving(Key key) {
    std::erase_if(_bindings, [&](const Ref<Object>& binding) {
        const Ref<ModelObserverBinding> observing = binding.as<ModelObserverBinding>();
        return observing && observing->propertyName() == key.text();
    });
}

// Callbacks and commands

void ViewModel::setCommand(Key name, std::function<void(const Value&)> command) {
    set(name, Value::function([command = std::move(command)](Arguments arguments) { command(arguments[1]); }));
}

void ViewModel::fireEvent(ViewEvent& event, std::string_view callbackName) {
    const auto alive = withAncestors(*this);
    if (_cleanedUp || !InputEventIntercept::GetInstance().shouldFireEvent(event, *this))
        return;
    event.willFire(*this);
    // Runs even when a callback throws, so that a layout lock taken in `willFire` is given back.
    const ScopeExit finish([&] { event.didFire(*this); });
    call(callbackName.empty() ? ViewEvent::CallbackNameFor(event.event_name) : std::string(callbackName), &event);
    emitNamed(_eventListeners, event.event_name, event);
}

Connection ViewModel::addEventListener(std::string_view eventName, Listener<ViewEvent&> listener) {
    return _eventListeners[std::string(eventName)].connect(std::move(listener.call));
}

void ViewModel::addEventHandler(std::string_view name, Listener<const Value&> handler) {
    _eventHandlers[std::string(name)].connect(std::move(handler.call)).keep();
}

void ViewModel::dispatchEvent(std::string_view name, const Value& payload) {
    const auto alive = withAncestors(*this);
    emitNamed(_eventHandlers, name, payload);
}

// Tree

ViewModel& ViewModel::child(std::string_view id) const {
    const Ref<ViewModel> found = findChild(id);
    if (!found)
        throw ScriptError(formatText("The view model has no child [%s]", id));
    return *found;
}

void ViewModel::runInitHook() const {
    // The hook is emptied before it runs, since a look at the children from inside it would
    // otherwise start it again without end.
    if (_onInit)
        std::exchange(_onInit, nullptr)(const_cast<ViewModel&>(*this));
}

Ref<ViewModel> ViewModel::findChild(std::string_view id) const {
    for (const Ref<ViewModel>& model : children()) {
        if (model->_keyInParent == id)
            return model;
    }
    return {};
}

std::vector<std::string> ViewModel::childIds() const {
    std::vector<std::string> ids;
    for (const Ref<ViewModel>& model : children())
        ids.push_back(model->_keyInParent);
    return ids;
}

void ViewModel::addChild(std::string_view id, Ref<ViewModel> model) {
    const Ref<ViewModel> previous = findChild(id);
    if (previous == model)
        return;
    // The new child goes to the end even when it replaces one: "a", "b", "c" with a new "a"
    // becomes "b", "c", "a".
    std::erase(_children, previous);
    model->_keyInParent = id;
    model->_parent = this;
    _children.push_back(std::move(model));
}

void ViewModel::addView(const Ref<View>& view) {
    // Stored before `attach`, so that the view can already be found through `view<T>()` while it
    // sets itself up.
    _views.emplace_back(view);
    view->attach(*this);
}

// Cells

Value ViewModel::entry(int index) const {
    // Position 1 is index 0. Zero and negative positions are caught first, as the cast would turn
    // them into huge indices.
    return index >= 1 ? _values.at(static_cast<std::size_t>(index - 1)) : Value();
}

Ref<ViewModel> ViewModel::cell(int index) const {
    return TableRows::modelOf(entry(index));
}

// Entries without a model are left out, so places here need not match cell positions: if cell 2
// has none, `models[1]` is cell 3.
std::vector<Ref<ViewModel>> ViewModel::cells() const {
    std::vector<Ref<ViewModel>> models;
    for (const Value& item : _values.items()) {
        if (Ref<ViewModel> model = TableRows::modelOf(item))
            models.push_back(std::move(model));
    }
    return models;
}

int ViewModel::insertSilent(std::optional<int> index, Value entry) {
    // With 3 cells, no index and index 9 both give 4, and index 0 gives 1. Callers must report the
    // position returned, not the one asked for.
    const int position = clamp(index.value_or(count() + 1), 1, count() + 1);
    _values.insertAt(static_cast<std::size_t>(position - 1), std::move(entry));
    return position;
}

Value ViewModel::removeSilent(int index) {
    return index >= 1 ? _values.removeAt(static_cast<std::size_t>(index - 1)) : Value();
}

Ref<ViewModel> ViewModel::insert(std::optional<int> index, const Value& values) {
    const Ref<ViewModel> row = Wrap(values);
    const int position = insertSilent(index, row);
    notify({.value = row, .old = {}, .model = *this, .operation = INSERT, .index = position});
    return row;
}

void ViewModel::insertAll(const Value& list) {
    for (const Value& item : list.items())
        insert({}, item);
}

Ref<ViewModel> ViewModel::insertTemplate(const Value& templateId, std::optional<int> index, const Value& values) {
    const Ref<ViewModel> row = Wrap(values);
    // Set before the insertion, so that listeners to the `INSERT` can already read which template
    // the row wants.
    row->set("template_id"_k, templateId);
    return insert(index, row);
}

Ref<ViewModel> ViewModel::update(int index, const Value& values) {
    const Value old = entry(index);
    // There is nothing to replace, so it becomes an insertion, with its clamping: updating 7 in a
    // list of 3 adds cell 4.
    if (old.isAbsent())
        return insert(index, values);
    const Ref<ViewModel> row = Wrap(values);
    if (old.object() != row.get()) {
        _values.setAt(static_cast<std::size_t>(index - 1), row);
        notify({.value = row, .old = old, .model = *this, .operation = UPDATE, .index = index});
    }
    return row;
}

Ref<ViewModel> ViewModel::remove(int index) {
    const Value old = removeSilent(index);
    if (old.isPresent())
        notify({.value = {}, .old = old, .model = *this, .operation = REMOVE, .index = index});
    return TableRows::modelOf(old);
}

void ViewModel::delete_(const ViewModel& cell) {
    for (int index = 1; index <= count(); ++index) {
        if (this->cell(index) == &cell) {
            remove(index);
            return;
        }
    }
}

TableBinding& ViewModel::table() const {
    runInitHook();
    const Ref<TableBinding> binding = getBinding<TableBinding>();
    if (!binding)
        throw ScriptError(formatText("The view model [%s] is not a table", _keyInParent));
    return *binding;
}

void ViewModel::clear() {
    if (const Ref<TableBinding> binding = getBinding<TableBinding>())
        return binding->clear();
    for (int index = count(); index >= 1; --index)
        remove(index);
}

// Binding

void ViewModel::bind(const Ref<rml::Element>& element, const rml::ElementMap& elements) {
    const Ref<ViewModel> alive(this);
    // A reference of its own, since `element` may name one that the hooks or the unbinding below
    // let go.
    const Ref<rml::Element> target(&*element);
    if (_cleanedUp)
        return;
    runInitHook();
    if (const auto hook = std::exchange(_firstBindHook, nullptr))
        hook(*this, *target);
    // Moving to another element unbinds the parts alone: this model fires no `UnbindEvent`, and
    // its event handlers stay.
    if (_element)
        unbindParts();

    // If this bind is number 5 and a callback binds or unbinds the model, `_bindSerial` becomes 6;
    // the comparisons below then fail and the rest is left to the newer call.
    const unsigned serial = ++_bindSerial;
    const std::vector<Ref<ViewBinding>> own = bindings();
    for (const Ref<ViewBinding>& binding : own) {
        // A binding that loads content takes the bind alone: the model has no element, and other
        // bindings, children and `BindEvent` are passed over. It is unbound first because the
        // check on `_element` above cannot notice an earlier bind of this sort.
        if (binding->loadsContent()) {
            _element.reset();
            binding->unbind();
            binding->bind(*target);
            return;
        }
    }

    _element = target;
    for (const Ref<ViewBinding>& binding : own) {
        if (serial == _bindSerial)
            binding->bind(*target);
    }
    for (const Ref<ViewModel>& model : std::vector(_children)) {
        if (serial == _bindSerial)
            bindChild(*model, elements);
    }
    if (serial == _bindSerial)
        fireEvent(*make<BindEvent>());
}

void ViewModel::bindChild(ViewModel& model, const rml::ElementMap& elements) {
    const auto given = elements.find(model._keyInParent);
    // An element given by the caller wins over a search. The map is for direct children, so it is
    // not passed further down.
    const Ref<rml::Element> element =
        given != elements.end() ? given->second : KeloBridge::FindChild(*_element, model._keyInParent);
    if (element) {
        // One faulty subview must not leave the rest of the screen dead.
        protect([&] { model.bind(element); });
    } else if (!model._optional) {
        const Ref<rml::Document> document = _element->GetOwnerDocument();
        log::error("Could not bind id [%s]: no such element in %s", model._keyInParent,
                   document ? document->GetSourceURL() : "");
    }
}

void ViewModel::unbind() {
    if (_unbinding)
        return;
    const Ref<ViewModel> alive(this);
    ++_bindSerial;
    _unbinding = true;
    // The element is kept until the very end, even on an error, so that the unbind callback can
    // still reach it.
    const ScopeExit finish([this] {
        _unbinding = false;
        _element.reset();
    });

    // Done even without an element, since a binding that loads content is bound while `_element`
    // is empty.
    unbindParts();
    if (!_element)
        return;
    protect([this] { fireEvent(*make<UnbindEvent>()); });
    protect([this] { call("UnbindEvent"_k); });
    const auto dropped = std::exchange(_eventHandlers, {});
}

void ViewModel::unbindParts() {
    for (const Ref<ViewBinding>& binding : bindings())
        binding->unbind();
    for (const Ref<ViewModel>& model : std::vector(_children))
        model->unbind();
    for (const Ref<ViewModel>& model : cells())
        model->unbind();
}

std::vector<Ref<ViewBinding>> ViewModel::bindings() const {
    std::vector<Ref<ViewBinding>> copy;
    for (const Ref<Object>& binding : _bindings)
        copy.emplace_back(static_cast<ViewBinding*>(binding.get()));
    return copy;
}

void ViewModel::addBinding(Ref<ViewBinding> binding) {
    _bindings.emplace_back(binding);
}

void ViewModel::removeBinding(const ViewBinding& binding) {
    std::erase(_bindings, &binding);
}

void ViewModel::clearBindings() {
    // Must come first: `unbindParts` reaches the bindings through the list that is thinned out
    // below.
    unbind();
    _firstBindHook = nullptr;
    _onInit = nullptr;
    for (const Ref<ViewBinding>& binding : bindings()) {
        if (!binding->cameByAssignment())
            removeBinding(*binding);
    }
    for (const Ref<ViewModel>& model : std::vector(_children))
        model->clearBindings();
    // The next table gives its rows their bindings again. Light rows keep theirs.
    for (const Value& row : _values.items()) {
        if (const Ref<ViewModel> model = row.as<ViewModel>())
            model->clearBindings();
    }
}

// Page

Value ViewModel::getParams() const {
    const Ref<ViewModel> parent = getParent();
    return _params.isAbsent() && parent ? parent->getParams() : _params;
}

void ViewModel::close() {
    const Ref<ViewModel> alive(this);
    // Copied, because closing may clean up this model, which clears `_closeFunction` while it
    // runs. A cleaned-up model does not pass the call on, or closing a view twice would close its
    // parent as well.
    if (const std::function<void()> function = _closeFunction)
        function();
    else if (const Ref<ViewModel> parent = getParent(); parent && !_cleanedUp)
        parent->close();
}

RequestMarker ViewModel::waitRequest(NetRequest request) {
    const auto endingBusy = [this](auto callback) {
        // Clears "busy" before the callback, so that a further request sent from there can set it
        // again. Cleanup is checked after that write, whose listeners may close the view.
        return guard([this, callback = std::move(callback)](const auto&... answer) {
            set("busy"_k, false);
            if (callback && !_cleanedUp)
                callback(answer...);
        });
    };
    request.callback = endingBusy(std::move(request.callback));
    request._onError = endingBusy(std::move(request._onError));
    // The other two are wrapped even when empty, since "busy" has to end with them. This one stays
    // empty if it was, so that its absence can still be seen.
    if (request._onRateLimit)
        request._onRateLimit = endingBusy(std::move(request._onRateLimit));
    request._owner = _element ? RequestOwner(_element->GetOwnerDocument()) : RequestOwner(this);
    set("busy"_k, true);
    return NetController::GetInstance().waitRequest(std::move(request));
}

void ViewModel::_cleanupAll() {
    const Ref<ViewModel> alive(this);
    // Comes before the flag is set, as `fireEvent` refuses a cleaned-up model and the unbind
    // callback would be lost.
    unbind();
    if (std::exchange(_cleanedUp, true))
        return;
    for (const Ref<ViewModel>& model : std::vector(_children))
        model->_cleanupAll();
    for (const Ref<ViewModel>& model : cells())
        model->_cleanupAll();

    _pageListeners.clear();
    _tableListeners.clear();
    _closeFunction = nullptr;
    _onInit = nullptr;
    const auto droppedBindings = std::exchange(_bindings, {});
    const auto droppedListeners = std::exchange(_propertyListeners, {});
    Runtime::keepUntilFrameEnd(make<Remains>(*this));
}

// Breaks the cycles that stored callbacks or `onClose` may form with the model. This waits for the
// frame's end because the code that closed the view may still be running from one of these
// members, such as a callback in `_values`.
void ViewModel::releaseContents() {
    _eventListeners.clear();
    _eventHandlers.clear();
    _derived.clear();
    _values.clear();
    _children.clear();
    _views.clear();
    _params = {};
    _firstBindHook = nullptr;
    onClose = nullptr;
}

} // namespace veldrane
