#pragma once

#include "base/Signal.h"
#include "framework/data/Listener.h"
#include "framework/ui/views/ViewEvents.h"
#include "platform/rml/Document.h"

namespace veldrane {

class TableBinding;
class View;
class ViewBinding;
struct NetRequest;
struct RequestMarker;

/// What code sees of one element of a view: its properties, its callbacks, the models of the elements below it, and
/// the cells of its list. Bindings carry the properties to the element and its events back. See docs/screens.md.
///
/// A model owns its callbacks, so one that captured a `Ref` to the model would keep it alive. Callbacks are handed the
/// model instead.
class ViewModel final : public Object {
public:
    enum Operation { SET, INSERT, UPDATE, REMOVE };

    struct Change {
        const Value& value;
        const Value& old;
        ViewModel& model;
        Operation operation = SET;
        /// The property, for `SET`.
        std::string_view key = {};
        /// The cell's position, for the other operations.
        int index = 0;
        /// The binding that made the change; null for other code.
        const ViewBinding* source = nullptr;
    };

    ViewModel();
    ~ViewModel() override;

    /// A model as it is; otherwise a new one that starts with the fields and items of a table.
    static Ref<ViewModel> Wrap(const Value& value);
    static bool is_view_model(const Value& value) { return bool(value.as<ViewModel>()); }
    /// Readies a model for having its definition applied again. It keeps its values, callbacks and views.
    static void PrepareModel(ViewModel& model);

    // Properties

    /// A property, a callback, or else the child of that id.
    Value get(Key key) const;
    /// Writing the value that is there notifies nobody. A `ModelObserver` is followed rather than stored, until other
    /// code gives the property another value.
    ViewModel& set(Key key, Value value, const ViewBinding* source = nullptr);
    /// Whether the model holds a value of its own, as opposed to a child or a derived one.
    bool has(Key key) const { return _values.has(key); }
    FieldRange fields() const { return _values.fields(); }
    /// Drops the property's value in silence. Until the next write, reading it asks `read`.
    void derive(Key key, std::function<Value()> read);
    bool isDerived(Key key) const { return _derived.contains(key.text()); }

    /// A text key, a key with its values, or a number.
    ViewModel& setText(Value text) { return set("text"_k, std::move(text)); }
    ViewModel& setText(std::string_view key, const Value& values) { return setText(Value::list({key, values})); }
    ViewModel& setMarkup(const Markup& text) { return setText(text.toValue()); }
    ViewModel& setSrc(Value file) { return set("src"_k, std::move(file)); }
    ViewModel& setVisible(bool visible) { return set("visible"_k, visible); }

    /// For a `REPEAT`. Positions count from 1.
    ViewModel& setItems(Value list) { return set("items"_k, std::move(list)); }
    ViewModel& setFormatter(std::function<void(ViewModel& cell, const Value& item, int position)> formatter);

    Connection addPropertyListener(Key key, Listener<const Change&> listener);
    /// Hears of every property and every cell.
    Connection addTableListener(Listener<const Change&> listener);

    // Callbacks and commands

    /// Sets the callback of an event kind. It takes nothing, the event, the model, or the model and the event.
    template <class Event, class F> ViewModel& on(F callback) {
        return on<Event>(Event::GetCallbackName(), std::move(callback));
    }
    /// The same under another name, such as the alias of an `EXPORT`.
    template <class Event, class F> ViewModel& on(Key name, F callback);
    template <class F> ViewModel& onClick(F callback) { return on<ClickEvent>(std::move(callback)); }

    /// Calls the function under that name with the model and the arguments. Without one nothing happens.
    template <class... Params> Value call(Key name, const Params&... params) {
        const Value function = get(name);
        return function.isFunction() ? function(this, params...) : Value();
    }
    /// Stores a function that `call(name, argument)` reaches with the argument alone.
    void setCommand(Key name, std::function<void(const Value&)> command);

    /// Calls the callback, by default that of the event's name, and then the listeners.
    void fireEvent(ViewEvent& event, std::string_view callbackName = {});
    Connection addEventListener(std::string_view eventName, Listener<ViewEvent&> listener);

    /// A view's own events, for whoever opened it. The handlers go when the model unbinds.
    void addEventHandler(std::string_view name, Listener<const Value&> handler);
    void dispatchEvent(std::string_view name, const Value& payload = {});

    // Tree

    /// The model of a declared element. Throws ScriptError for any other id.
    ViewModel& child(std::string_view id) const;
    Ref<ViewModel> findChild(std::string_view id) const;
    const std::vector<Ref<ViewModel>>& children() const { return runInitHook(), _children; }
    std::vector<std::string> childIds() const;
    void addChild(std::string_view id, Ref<ViewModel> model);

    void setParent(ViewModel* parent) { _parent = parent; }
    Ref<ViewModel> getParent() const { return _parent.lock(); }
    /// Empty for a root and for a cell.
    const std::string& getKeyInParent() const { return _keyInParent; }
    void setOptional(bool optional) { _optional = optional; }

    /// The behaviour that a view's definition gave this model; empty if it has none of that class.
    template <class T> Ref<T> view() const {
        runInitHook();
        for (const Ref<Object>& attached : _views) {
            if (Ref<T> found = attached.template as<T>())
                return found;
        }
        return {};
    }
    void addView(const Ref<View>& view);
    const std::string& getViewName() const { return _view_name; }
    void setViewName(std::string_view name) { _view_name = name; }

    // Cells. Positions count from 1; no position means the end.

    int count() const { return static_cast<int>(_values.size()); }
    /// Empty when there is none.
    Ref<ViewModel> cell(int index) const;
    std::vector<Ref<ViewModel>> cells() const;
    Ref<ViewModel> insert(std::optional<int> index = {}, const Value& values = {});
    void insertAll(const Value& list);
    /// A template's id is its number or its name.
    Ref<ViewModel> insertTemplate(const Value& templateId, std::optional<int> index = {}, const Value& values = {});
    Ref<ViewModel> update(int index, const Value& values);
    Ref<ViewModel> remove(int index);
    void delete_(const ViewModel& cell);
    /// On a table this also ends the cells for good.
    void clear();
    /// Scrolling and light rows; see TableBinding.h. Throws ScriptError for a model that is no table.
    TableBinding& table() const;

    /// For list bindings that keep something lighter than a model in the list. These notify nobody.
    Value entry(int index) const;
    int insertSilent(std::optional<int> index, Value entry);
    Value removeSilent(int index);

    /// 0 for a model that is not shown as a cell.
    int getCellIndex() const { return _cellIndex; }
    void setCellIndex(int index) { _cellIndex = index; }
    void clearCellIndex() { _cellIndex = 0; }

    // Binding

    /// A child that `elements` lacks is looked up below the element. Binding a bound model moves it.
    void bind(const Ref<rml::Element>& element, const rml::ElementMap& elements = {});
    void unbind();
    Ref<rml::Element> getImpl() const { return _element; }
    bool hasImpl() const { return bool(_element); }

    /// Neither of these binds or unbinds.
    void addBinding(Ref<ViewBinding> binding);
    void removeBinding(const ViewBinding& binding);
    /// Unbinds and drops what definitions gave this model and its children.
    void clearBindings();
    template <class T> Ref<T> getBinding() const {
        for (const Ref<Object>& binding : _bindings) {
            if (Ref<T> found = binding.template as<T>())
                return found;
        }
        return {};
    }
    /// Runs once, before the next bind, to add the bindings that depend on the kind of element.
    void setFirstBindHook(std::function<void(ViewModel&, rml::Element&)> hook) { _firstBindHook = std::move(hook); }
    /// Runs once, when the model is first bound or asked for a child, to apply a definition that has been put off.
    void setInitHook(std::function<void(ViewModel&)> hook) { _onInit = std::move(hook); }
    bool hasInlineDefinition() const { return _has_inline_definition; }
    void setHasInlineDefinition(bool isInline) { _has_inline_definition = isInline; }

    // Page

    void setParams(Value params) { _params = std::move(params); }
    /// This model's, or else those of the nearest ancestor that has any.
    Value getParams() const;
    void setCloseFunction(std::function<void()> function) { _closeFunction = std::move(function); }
    /// Runs this model's close function, or else that of the nearest ancestor that has one.
    void close();
    /// What ties the model to the load and unload of its document.
    Connections& pageListeners() { return _pageListeners; }
    /// Sends a request whose answer is dropped once the view has closed. "busy" is true meanwhile.
    RequestMarker waitRequest(NetRequest request);

    /// Ends the model for good. Nothing fires from now on; its values, children and views stay until the frame ends,
    /// so that a callback may go on after closing its own view.
    void _cleanupAll();
    bool isCleanedUp() const { return _cleanedUp; }

    Value getField(Key key) const override { return get(key); }
    bool setField(Key key, const Value& value) override;

    /// Called when the page's document unloads, however that comes about.
    std::function<void()> onClose;

private:
    class Remains;
    template <class... Params> using NamedSignals = std::map<std::string, Signal<Params...>, std::less<>>;

    void runInitHook() const;
    void notify(const Change& change);
    void observe(Key key, const Value& observer);
    void stopObserving(Key key);
    std::vector<Ref<ViewBinding>> bindings() const;
    void bindChild(ViewModel& model, const rml::ElementMap& elements);
    void unbindParts();
    void releaseContents();

    Table _values;
    std::map<std::string, std::function<Value()>, std::less<>> _derived;
    std::vector<Ref<ViewModel>> _children;
    // Held as plain objects so that the lookups by class need no further header.
    std::vector<Ref<Object>> _bindings;
    std::vector<Ref<Object>> _views;

    NamedSignals<const Change&> _propertyListeners;
    Signal<const Change&> _tableListeners;
    NamedSignals<ViewEvent&> _eventListeners;
    NamedSignals<const Value&> _eventHandlers;
    Connections _pageListeners;

    Ref<rml::Element> _element;
    Weak<ViewModel> _parent;
    std::string _keyInParent;
    std::string _view_name;
    Value _params;
    std::function<void()> _closeFunction;
    std::function<void(ViewModel&, rml::Element&)> _firstBindHook;
    mutable std::function<void(ViewModel&)> _onInit;
    /// Changes with each bind and unbind, so that one that a callback has overtaken can tell.
    unsigned _bindSerial = 0;
    int _cellIndex = 0;
    bool _optional = false;
    bool _has_inline_definition = false;
    bool _unbinding = false;
    bool _cleanedUp = false;
};

template <class Event, class F> ViewModel& ViewModel::on(Key name, F callback) {
    auto adapter = [callback = std::move(callback)]([[maybe_unused]] Arguments arguments) mutable {
        if constexpr (std::is_invocable_v<F&>)
            callback();
        else if constexpr (std::is_invocable_v<F&, Event&>)
            callback(*arguments[1].as<Event>());
        else if constexpr (std::is_invocable_v<F&, ViewModel&>)
            callback(*arguments[0].as<ViewModel>());
        else
            callback(*arguments[0].as<ViewModel>(), *arguments[1].as<Event>());
    };
    return set(name, Value::function(std::move(adapter)));
}

} // namespace veldrane
