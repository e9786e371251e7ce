/*
 * Brings subviews to Kelo documents, prefabs and table cells. Each binding leaves its component to
 * `ContentBinding`, then gives `applyChildBindings` a lookup from a child's id to an element: the
 * tagged widget, the prefab's root or the table. Documents and prefabs can be loaded by a value
 * that the component receives or by the load command, and the children are bound once the content
 * is there.
 */
#include "framework/ui/views/kelo/KeloBindings.h"

#include "framework/core/LangUtils.h"
#include "framework/ui/views/kelo/KeloFramework.h"

namespace veldrane {
namespace {

class KeloDocumentComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void loadSubview(std::string_view name) {
        // A document that `getKeloDocument` has found counts as loaded too, so a later name is
        // refused.
        if (safe_assert(!_document, "Kelo does not support document reload."))
            _document = kelo::Framework::GetInstance().loadDocument(*element(), name);
    }

    const Ref<kelo::Document>& getKeloDocument() {
        // An empty result is not final: the next call asks the framework again.
        if (!_document)
            _document = kelo::Framework::GetInstance().getDocument(*element());
        return _document;
    }

private:
    void updateElement(const std::string& text, const Value& /*value*/) override { loadSubview(text); }

    Ref<kelo::Document> _document;
};

class KeloPrefabComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void loadSubview(std::string_view name, const Value& data = {}) {
        // The old instance goes even if the new name is empty, which leaves the host without a
        // prefab.
        destroyPrefab();
        // The name may come with or without the prefab ending; the framework gets it without.
        if (name.ends_with(kelo::kPrefabEnding))
            name.remove_suffix(kelo::kPrefabEnding.size());
        const Ref<kelo::Widget> host = element().as<kelo::Widget>();
        if (!name.empty())
            _prefab = KeloFramework::GetInstance().createFromPrefab(name, host->getDocument(), *host,
                                                                    data ? data : Value::map());
    }

    const Ref<kelo::Widget>& getPrefab() const { return _prefab; }

    /// The next bind makes its own instance.
    void unbind() override {
        destroyPrefab();
        ValueComponent::unbind();
    }

private:
    void updateElement(const std::string& text, const Value& /*value*/) override { loadSubview(text); }

    void destroyPrefab() {
        // The member is cleared before the widget is destroyed, so a repeated call finds nothing
        // to do.
        if (const Ref<kelo::Widget> shown = std::exchange(_prefab, nullptr))
            shown->destroy();
    }

    Ref<kelo::Widget> _prefab;
};

} // namespace

void KeloDocumentBinding::init() {
    viewModel()->setCommand(LOAD_SUBVIEW_COMMAND, guard([this](const Value& request) {
                                // While unbound there is no component, and the command does
                                // nothing.
                                if (const Ref<KeloDocumentComponent> host = component<KeloDocumentComponent>()) {
                                    host->loadSubview(request["view_name"_k].text());
                                    bindToDocument();
                                }
                            }));
}

Ref<ComponentInterface> KeloDocumentBinding::createComponent(rml::Element& element) {
    return make<KeloDocumentComponent>(element);
}

void KeloDocumentBinding::bind(rml::Element& element) {
    // Cleared so that a `setValue` during the base bind does not bind the children; the call at
    // the end of this method does it once.
    _delay_bind = false;
    ContentBinding::bind(element);
    // With no document yet, the children wait for the `setValue` that loads one.
    _delay_bind = !component<KeloDocumentComponent>()->getKeloDocument();
    bindToDocument();
}

void KeloDocumentBinding::setValue(Key key, const Value& value) {
    ContentBinding::setValue(key, value);
    if (_delay_bind)
        bindToDocument();
}

void KeloDocumentBinding::bindToDocument() {
    if (!hasComponent())
        return;
    const Ref<KeloDocumentComponent> host = component<KeloDocumentComponent>();
    const Ref<kelo::Document> document = host->getKeloDocument();
    // A loaded document gets the children bound and one that is present but not loaded is
    // reported. No document at all passes silently, since a name may still arrive.
    if (document && document->isLoaded()) {
        applyChildBindings([&](const std::string& id) { return Ref<rml::Element>(document->getWidget(id)); });
    } else if (document) {
        const std::string message =
            formatText("Kelo document [%s] failed to load.", host->element()->GetAttribute("src"));
        log::trace("%s", message);
        safe_error(message);
    }
}

void KeloPrefabBinding::init() {
    viewModel()->setCommand(LOAD_SUBVIEW_COMMAND, guard([this](const Value& request) {
                                if (const Ref<KeloPrefabComponent> host = component<KeloPrefabComponent>()) {
                                    host->loadSubview(request["view_name"_k].text(), request["data"_k]);
                                    bindToPrefab();
                                }
                            }));
}

Ref<ComponentInterface> KeloPrefabBinding::createComponent(rml::Element& element) {
    return make<KeloPrefabComponent>(element);
}

void KeloPrefabBinding::setValue(Key key, const Value& value) {
    // The base call may replace the prefab, so the children are bound afterwards, to the new root.
    // There is no `bind` override here: children are bound from this method or from the load
    // command.
    ContentBinding::setValue(key, value);
    bindToPrefab();
}

void KeloPrefabBinding::bindToPrefab() {
    if (!hasComponent())
        return;
    if (const Ref<rml::Element> root = component<KeloPrefabComponent>()->getPrefab())
        applyChildBindings([&](const std::string&) { return root; });
    else
        log::warning("Cannot complete a KeloPrefabBinding for '%s' because the prefab is not loaded", viewModel());
}

Ref<ViewModel> KeloTableCellBinding::getCellModel(ViewModel& model) {
    // Cells count from 1, so an index above 0 marks the cell itself. Otherwise only the direct
    // parent is tried: a child of cell 3 finds that cell, a grandchild gets nothing.
    const Ref<ViewModel> candidate = model.getCellIndex() > 0 ? Ref(&model) : model.getParent();
    return candidate && candidate->getCellIndex() > 0 ? candidate : nullptr;
}

Ref<ViewModel> KeloTableCellBinding::getTableModel(ViewModel& model) {
    const Ref<ViewModel> cell = getCellModel(model);
    return cell ? cell->getParent() : nullptr;
}

void KeloTableCellBinding::bind(rml::Element& element) {
    ContentBinding::bind(element);
    applyChildBindings([&](const std::string&) { return Ref(&element); });
}

} // namespace veldrane
