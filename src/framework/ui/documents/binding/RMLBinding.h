#pragma once

#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/expressions/BindingExpression.h"

#include <unordered_map>

namespace veldrane {

class ChangeTracker;
class RMLBinding;
class RMLComponent;
class Task;
struct BoundElement;

/// One attribute that is being bound, as its handler gets it. A handler's callbacks may keep a copy.
struct BindSite {
    Ref<RMLBinding> binding;
    Ref<rml::Element> element;
    Ref<Scope> scope;
    std::string name;
    std::string value;
    /// What the element was copied from, when it is part of a repeated item or a list cell.
    Ref<rml::Element> templateElement;
};

/// The parts of a "qd-repeat": `source, value, key, index`. The last two may be empty.
struct RepeatSpec {
    std::string source, valueName, keyName, indexName;
};

/// Connects the "qd-" attributes and `{{...}}` values of a tree of elements to data; see docs/bindings.md.
///
/// `make<RMLBinding>(document)` lives until its document unloads, whether or not the `Ref` is kept, and does nothing
/// after that.
class RMLBinding final : public Object {
public:
    enum HandlerResult { BIND_CHILDREN, IGNORE_CHILDREN };
    using Handler = std::function<HandlerResult(const BindSite&)>;
    using ComponentFactory = std::function<Ref<RMLComponent>()>;
    using Formatter = std::function<std::string(const Value&)>;
    using ValueFunc = std::function<void(const Value&)>;

    static constexpr std::string_view kAnyTag = "*";
    /// Keys of element data: what "qd-bind" last showed, before formatting, and the classes that a bound "class" keeps.
    static constexpr Key ORIGINAL_BIND_VALUE = "_original_value"_k;
    static constexpr Key EXTRA_CLASS = "_extra_class"_k;
    static constexpr Key INVISIBLE_CLASS = "_invisible_class"_k;

    explicit RMLBinding(UIDocument& document);
    ~RMLBinding() override;

    /// A handler for a tag is taken before one for `kAnyTag`, and either before the built-in attributes.
    static void AddTagHandler(std::string_view tag, std::string_view attribute, Handler handler);
    /// Leaves the children of any element on which a tag handler takes that attribute to the handler.
    static void IgnoreBindChildrenOnAttr(std::string_view attribute);
    /// `name` is what the root of a component's markup has as "control".
    static void AddComponentClass(std::string_view name, ComponentFactory factory);
    template <class Component> static void AddComponentClass(std::string_view name) {
        AddComponentClass(name, []() -> Ref<RMLComponent> { return make<Component>(); });
    }
    static void ToggleAttributeLog();

    /// A text that does not parse evaluates to absent.
    static Evaluator VarFuncFromName(std::string_view text, Ref<Scope> scope);
    static Value GetVarFromName(std::string_view text, Ref<Scope> scope);
    static std::optional<RepeatSpec> UnpackRepeatStr(std::string_view text);

    /// Binds the element and what lies below it, in place of any earlier binding. The scope is a table, an object or
    /// a `Scope`, and is shared. With a template element, the attributes are read from that.
    ///
    /// Outside the tutorial the first call only starts a task that does the work; later calls bind at once.
    void bind(const Ref<rml::Element>& element, const Value& scope = {}, const Ref<rml::Element>& templateElement = {});
    void bindChildren(const Ref<rml::Element>& element, const Value& scope = {},
                      const Ref<rml::Element>& templateElement = {});
    void unbind(const Ref<rml::Element>& element, bool recursive = false);
    /// Does nothing unless `recursive`.
    void unbindChildren(const Ref<rml::Element>& element, bool recursive = false);
    void shutdown();

    /// Empty after the shutdown.
    const Ref<UIDocument>& document() const { return _doc; }
    bool isFirstBindPending() const { return bool(_bind_task); }
    /// Called only at the end of a first bind that ran as a task.
    void addLoadCompletionListener(std::function<void()> listener);
    void clearLoadCompletionListeners() { _load_completion_listeners.clear(); }

    /// The listener runs once, when the element is next unbound. `keep()` the result unless it may have to go sooner.
    Connection addElementUnbindListener(const Ref<rml::Element>& element, std::function<void()> listener);
    void removeElementUnbindListener(Connection& listener) { listener.disconnect(); }
    /// Ends the connection when the element is unbound, after its unbind listeners have run.
    void keepWhileBound(const Ref<rml::Element>& element, Connection connection);

    /// Element data goes when the element is unbound.
    void setElementData(const Ref<rml::Element>& element, Key key, Value value);
    Value getElementData(const Ref<rml::Element>& element, Key key) const;
    /// The custom object and the templates outlast an unbind.
    Value getCustomObject(const Ref<rml::Element>& element) const;
    void setCustomObject(const Ref<rml::Element>& element, Value object);
    /// By template id; null until they have been set.
    const rml::ElementMap* getTemplates(const Ref<rml::Element>& element) const;
    void setTemplates(const Ref<rml::Element>& element, rml::ElementMap templates);

    /// Calls `update` with the value of the site's expression, now and after each change on its paths. Logs and
    /// returns false when it does not parse.
    bool _bindAny(const BindSite& site, ValueFunc update);
    /// Calls `update` after each change on the paths of the expressions, until the site's element is unbound.
    void _handleListeners(const BindSite& site, std::vector<Ref<BindingExpression>> expressions,
                          std::function<void()> update);
    /// What shows a value in an element, the way of "qd-bind".
    ValueFunc _getBindValueFunc(const Ref<rml::Element>& element, Formatter formatter = {});
    /// A `Scope` that has a parent stays as it is. Other names come before `parent`, or else before the base scope.
    Ref<Scope> _processScope(const Value& scope, const Ref<Scope>& parent = {}) const;

    /// Replace the moving of the whole document while the keyboard is up. `offset` is how far it has to go up.
    std::function<void(RMLBinding&, double offset)> _on_kb_show;
    std::function<void(RMLBinding&)> _on_kb_hide;
    /// Where the document stood before the keyboard first moved it.
    std::optional<double> _docTop;

    /// Markup sees `bind`, `bindChildren` and `unbind` as methods.
    Value getField(Key key) const override;

private:
    using Attributes = std::vector<rml::Attribute>;

    void init() override;
    bool isUsable() const { return _doc && !_shuttingDown; }
    void runFirstBind(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                      const Ref<rml::Element>& templateElement);
    void yieldIfOverdue();
    void bindScoped(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                    const Ref<rml::Element>& templateElement);
    void bindNow(const Ref<rml::Element>& element, const Ref<Scope>& scope, const Ref<rml::Element>& templateElement);
    void bindEachChild(const Ref<rml::Element>& element, const Ref<Scope>& scope,
                       const Ref<rml::Element>& templateElement);
    Attributes bindableAttributes(const rml::Element& element) const;
    Attributes getTemplateAttributes(const Ref<rml::Element>& templateElement);
    HandlerResult dispatch(const BindSite& site);
    void _bindPattern(const BindSite& site);
    Ref<ChangeTracker> track(const BindSite& site, std::vector<Ref<BindingExpression>> expressions,
                             std::function<void()> update);

    BoundElement* findState(const rml::Element* element) const;
    /// Null after the shutdown.
    BoundElement* stateOf(const Ref<rml::Element>& element);
    void forgetDroppedElements();

    Ref<UIDocument> _doc;
    Ref<Scope> _scope;
    std::unordered_map<const rml::Element*, Ref<BoundElement>> _elements;
    std::size_t _nextSweepSize = 0;
    Ref<Task> _bind_task;
    bool _bind_task_launched = false;
    bool _shuttingDown = false;
    std::optional<double> _last_update_ts;
    std::vector<std::function<void()>> _load_completion_listeners;
};

/// The binding that a document's own code shares.
namespace BindVariant {

inline constexpr bool HAS_BIND = true;

RMLBinding& BindingOf(UIDocument& document);
/// Does nothing when no element has the id.
void Bind(UIDocument& document, std::string_view id, const Value& scope);

} // namespace BindVariant

} // namespace veldrane
