#pragma once

#include "framework/ui/views/core/ContentBinding.h"

namespace veldrane {

/// The command that loads content by name. Its argument is `{view_name}`, and for a prefab also `data`.
inline constexpr Key LOAD_SUBVIEW_COMMAND = "loadSubview"_k;

/// Binds a subview to the Kelo document of a `kelo` element, each child to the widget that has its id as tag. A host
/// shows one document for its whole life.
class KeloDocumentBinding final : public ContentBinding {
public:
    explicit KeloDocumentBinding(ViewModel& model) : ContentBinding(model, "KeloDocumentBinding") {}

    void bind(rml::Element& element) override;

private:
    void init() override;
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void bindToDocument();

    /// The host had no document at bind.
    bool _delay_bind = false;
};

/// Puts the prefab that "src" names into a widget. The subview's children write its data slots.
class KeloPrefabBinding final : public ContentBinding {
public:
    explicit KeloPrefabBinding(ViewModel& model) : ContentBinding(model, "KeloPrefabBinding") {}

private:
    void init() override;
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void bindToPrefab();
};

/// Binds a cell's model, and each of its children, to the table itself. They write the cell's fields.
class KeloTableCellBinding final : public ContentBinding {
public:
    explicit KeloTableCellBinding(ViewModel& model) : ContentBinding(model, "KeloTableCellBinding", "") {}

    /// For a cell's model and its children; empty for any other.
    static Ref<ViewModel> getCellModel(ViewModel& model);
    static Ref<ViewModel> getTableModel(ViewModel& model);

    void bind(rml::Element& element) override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override { return make<ViewComponent>(element); }
};

} // namespace veldrane
