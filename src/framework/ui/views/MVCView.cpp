/*
 * Maps view names to their declarations and turns a declaration into a tree of models. `Register`
 * stores only function pointers; `Instance` finds or makes the definition, has `Create` and
 * `ApplyBindings` walk its declaration, and then attaches the view. The walk finds or adds a child
 * model for an id and hands a binder to the model it stands under. The registry is shared through
 * `Runtime`, so a name must be registered before `Instance` asks for it, unless the caller passes
 * a definition.
 */
#include "framework/ui/views/MVCView.h"

#include "base/Runtime.h"
#include "framework/core/LangUtils.h"
#include "framework/core/containers/Collections.h"
#include "framework/ui/views/standard/StandardViews.h"

namespace veldrane::MVCView {
namespace {

constexpr std::string_view kPrefix = "v_";
constexpr std::string_view kDocumentEnding = ".rml";
constexpr std::string_view kOperationNames[] = {"bind",   "unbind", "close",  "count",
                                                "insert", "remove", "delete", "clear"};

struct Registry {
    struct Entry {
        ViewDeclaration (*elements)();
        ViewDefinition::AttachView attach;
        Ref<ViewDefinition> definition;
    };

    void init() { StandardViews::Register(); }

    // The transparent comparison lets a `string_view` be looked up without building a string
    // first.
    std::map<std::string, Entry, std::less<>> views;
};

Ref<ViewDefinition> findDefinition(std::string_view viewName) {
    auto& views = Runtime::get<Registry>().views;
    const auto found = views.find(viewName);
    if (found == views.end())
        return {};
    // The definition is made on first use and kept in the entry, so later calls share it. The
    // reference stays valid even if `elements()` registers other views, since a map does not move
    // its entries on insertion.
    Registry::Entry& entry = found->second;
    if (!entry.definition)
        entry.definition = make<ViewDefinition>(entry.elements(), entry.attach);
    return entry.definition;
}

/// The child of that id. A new one takes the model or the table of values that the parent holds under the id.
Ref<ViewModel> provideChild(ViewModel& parent, const std::string& id) {
    // An id declared twice under one parent gets one child, which collects the binders of both.
    if (Ref<ViewModel> existing = parent.findChild(id))
        return existing;
    const Value initial = parent.get(id);
    safe_assert(!initial.isFunction() && !collections::contains(kOperationNames, id),
                "Id [%s] conflicts with function name: %s()", id, id);
    // A table or model moves from the parent's field into the child, so the parent does not hold
    // it in two places. A plain value, such as a number, stays in the parent's field as well.
    if (initial.isTable() || ViewModel::is_view_model(initial))
        parent.set(id, {});
    const Ref<ViewModel> child = ViewModel::Wrap(initial);
    parent.addChild(id, child);
    return child;
}

} // namespace

Ref<ViewDefinition> Define(ViewDeclaration declaration) {
    return make<ViewDefinition>(std::move(declaration));
}

void Register(std::string_view viewName, ViewDeclaration (*elements)(), ViewDefinition::AttachView attach) {
    // Registering a name again replaces its entry and drops the kept definition, so the next use
    // calls the new `elements`.
    Runtime::get<Registry>().views.insert_or_assign(std::string(viewName), Registry::Entry{elements, attach, {}});
}

bool IsRegistered(std::string_view viewName) {
    return Runtime::get<Registry>().views.contains(viewName);
}

Ref<ViewModel> Instance(std::string_view viewName, Ref<ViewModel> base, Ref<ViewDefinition> definition) {
    if (!definition)
        definition = findDefinition(viewName);
    if (!definition) {
        log::error("File did not return a valid ViewDefinition: %s", GetViewFilename(viewName));
        const Ref<ViewModel> empty = make<ViewModel>();
        empty->setViewName(viewName);
        return empty;
    }
    // With a `base`, the bindings go onto that same model, which is how a page rebuilds its model
    // in place on a reload.
    const Ref<ViewModel> model = Create(definition->getBinders(), definition->createViewModel(std::move(base)));
    model->setViewName(viewName);
    // Attaching comes last, so that the view's own setup finds the name and the children in place.
    definition->attachView(*model);
    return model;
}

Ref<ViewModel> Create(const ViewDeclaration& declaration, const Value& model, ViewModel* parent) {
    const Ref<ViewModel> made = ViewModel::Wrap(model);
    if (parent)
        made->setParent(parent);
    ApplyBindings(*made, declaration);
    return made;
}

// Recurses by the shape of the declaration. For {"panel", a, {"label", b}}, binder `a` goes to the
// child "panel" and `b` to the child "label" of "panel". A list that does not start an element
// applies its entries to the same model. An id standing alone, outside a list, has nothing to
// apply and is only logged.
void ApplyBindings(ViewModel& model, const ViewDeclaration& binders, std::string_view key) {
    if (binders.kind() == ViewDeclaration::Kind::Binder) {
        ApplyBinding(model, binders.binder(), key);
    } else if (binders.kind() == ViewDeclaration::Kind::Id) {
        log::critical("Invalid binders: %s", binders.toString());
    } else if (binders.declaresElement()) {
        const std::string& id = binders.entries().front().id();
        const Ref<ViewModel> child = provideChild(model, id);
        for (const ViewDeclaration& entry : std::span(binders.entries()).subspan(1))
            ApplyBindings(*child, entry, id);
    } else {
        for (const ViewDeclaration& entry : binders.entries())
            ApplyBindings(model, entry, key);
    }
}

void ApplyBinding(ViewModel& model, const Ref<const BinderInterface>& binder, std::string_view key) {
    // An empty binder is reported with the id and skipped; the rest of the declaration still
    // applies.
    if (safe_assert(binder, "Id [%s] declares an invalid binder: %s", key, Value()))
        binder->createBinding(model);
}

std::string GetViewFilename(std::string_view viewName) {
    return std::string(kPrefix).append(viewName);
}

// The two parts are removed independently: "v_shop.rml", "v_shop" and "shop.rml" all give "shop".
std::string GetFileViewName(std::string_view fileName) {
    if (IsViewFilename(fileName))
        fileName.remove_prefix(kPrefix.size());
    if (fileName.ends_with(kDocumentEnding))
        fileName.remove_suffix(kDocumentEnding.size());
    return std::string(fileName);
}

bool IsViewFilename(std::string_view name) {
    return name.starts_with(kPrefix);
}

} // namespace veldrane::MVCView
