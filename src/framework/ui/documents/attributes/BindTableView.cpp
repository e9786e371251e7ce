/*
 * Shows a list in a recycling view, so that a long list needs only pooled cells. The handler
 * parses the repeat text, builds a view over the element, and has every refresh evaluate the
 * source expression and hand the resulting items to that view. The view then calls back into the
 * binding to bind a cell when it shows an item and to unbind it when it is recycled. The templates
 * and the view are kept in the element's bound state; the templates are stored before the view is
 * made, since its options copy them.
 */
#include "framework/data/Watcher.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/documents/expressions/Iteration.h"
#include "framework/ui/lists/GridView.h"
#include "framework/ui/lists/HorizontalLazyView.h"

namespace veldrane {
namespace {

/// The templates at first, and later the cells.
std::vector<Ref<rml::Element>> listChildren(const rml::Element& container) {
    std::vector<Ref<rml::Element>> children = container.Children();
    std::erase_if(children, [](const auto& child) {
        return child->GetTagName() == LazyView::HEADER_TAG_NAME || child->GetId() == kLoadingSpinnerId;
    });
    return children;
}

/// Entries go to the positions that their keys name when those are 1 to n, and stay in order otherwise.
Value listOf(const std::vector<Iteration::Entry>& entries) {
    // Both orders are built in one pass, and the placed count decides at the end. Keys 2 and 1
    // fill both slots, so byKey wins; keys 1 and 3 fill only one of two, so the original order
    // stays.
    std::vector<Value> inOrder, byKey(entries.size());
    std::size_t placed = 0;
    for (const auto& [key, value] : entries) {
        inOrder.push_back(value);
        // Keys count from 1. A key that is no number becomes 0, and 0 - 1 wraps to the largest
        // size, which the range check below rejects.
        const std::size_t offset = static_cast<std::size_t>(key.isNumber() ? key.integer() : 0) - 1;
        // A slot counts only when it was still absent, so a repeated key leaves the count short of
        // the size.
        if (offset < byKey.size() && std::exchange(byKey[offset], value).isAbsent())
            ++placed;
    }
    return Value::listOf(placed == entries.size() ? byKey : inOrder);
}

/// Absent for a source that is no list.
Value itemsOf(const Value& source) {
    // Tables and watchers go to the view unconverted; other sources are copied into a list.
    if (source.isTable())
        return source;
    if (const Ref<Watcher> watcher = watcherOf(source))
        return watcher;
    const auto entries = Iteration::EntriesOf(source);
    return entries ? listOf(*entries) : Value();
}

WatchedListOptions listOptions(const BindSite& site, const RepeatSpec& spec) {
    // Read from the children only once. The stored templates outlast an unbind, so a rebind does
    // not take leftover cells for templates.
    if (!site.binding->getTemplates(site.element))
        site.binding->setTemplates(site.element, LazyViewWatcherAdapter::KeyTemplates(listChildren(*site.element)));
    const auto format = [site, spec](LazyView& view, rml::Element& cell, const Value& item, int position) {
        Value names{{spec.valueName, item}};
        // On a list view the second name is the position.
        if (!spec.keyName.empty())
            names.set(spec.keyName, position);
        // The cell is bound with the attributes of the template's first child. The new scope
        // already has a parent, so bind uses it as it is.
        const Ref<rml::Element> wrapper = view.getTemplates().at(LazyViewWatcherAdapter::GetTemplateId(item)).element;
        site.binding->bind(&cell, make<Scope>(names, site.scope), wrapper->GetFirstChild());
    };
    return {
        .formatter = format,
        .onRecycle = [binding = site.binding](LazyView&, rml::Element& cell, const Value&,
                                              int) { binding->unbind(&cell, true); },
        .templates = *site.binding->getTemplates(site.element),
        .skip_set_static_content = true,
    };
}

Ref<LazyView> createView(const BindSite& site, const RepeatSpec& spec) {
    Ref<LazyView> view;
    if (HorizontalLazyView::ScrollsHorizontally(*site.element))
        view = make<HorizontalLazyView>(site.element, listOptions(site, spec));
    else
        view = make<GridView>(site.element, listOptions(site, spec));
    site.binding->setCustomObject(site.element, view);

    const std::string listener = site.element->GetAttribute("on_index_visible");
    if (const Value report = listener.empty() ? Value() : RMLBinding::GetVarFromName(listener, site.scope);
        report.isFunction())
        view->setIndexUpdateCallback([report](int index) { report(index); },
                                     site.element->GetNumberAttribute("seen_tolerance"));

    // Runs when the element is unbound. The view is shut down before its cells are removed, while
    // headers and the spinner stay because listChildren leaves them out.
    const auto dropView = [site, view] {
        view->shutdown();
        site.binding->setCustomObject(site.element, {});
        // The next view has no use for this one's pooled cells.
        for (const Ref<rml::Element>& cell : listChildren(*site.element))
            cell->RemoveFromParent();
    };
    site.binding->addElementUnbindListener(site.element, dropView).keep();
    return view;
}

RMLBinding::HandlerResult bindTableView(const BindSite& site) {
    const std::optional<RepeatSpec> spec = RMLBinding::UnpackRepeatStr(site.value);
    const Ref<BindingExpression> source = spec ? BindingExpression::Parse(spec->source) : nullptr;
    if (!source) {
        log::error(spec ? "Not a valid binding: %s" : "Not a valid \"qd-repeat\" binding: %s", site.value);
        return RMLBinding::IGNORE_CHILDREN;
    }
    // The view is made once per bind, and only after the source has parsed; each refresh reuses
    // it.
    const auto update = [view = createView(site, *spec), evaluate = Evaluator{source, site.scope},
                         text = spec->source] {
        // A source that is no list is logged, and the view keeps the items it had.
        if (const Value items = itemsOf(evaluate()))
            view->setAllItems(items);
        else
            log::error("%s is not a valid table to bind with qd-repeat", text);
    };
    // This only starts listening, so the first fill needs the explicit call below.
    site.binding->_handleListeners(site, {source}, update);
    update();
    return RMLBinding::IGNORE_CHILDREN;
}

} // namespace

void BindTableView::Register() {
    RMLBinding::AddTagHandler("tableview", "qd-repeat", bindTableView);
}

} // namespace veldrane
