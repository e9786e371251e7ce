#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// "text", in whatever way suits the element of the first bind.
class TextBinding final : public ViewBinding {
public:
    static constexpr Key PROPERTY = "text"_k;

    using ViewBinding::ViewBinding;

    void bind(rml::Element& element) override;
    void unbind() override;

private:
    Ref<ViewBinding> _implementation;
};

namespace TextBindingFactory {

/// Whether a kind serves an element, and how to make it. A kind is asked only for the tags it registered.
struct BindingClass {
    bool (*supports)(const rml::Element& element);
    Ref<ViewBinding> (*create)(ViewModel& model, const std::string& property);

    bool operator==(const BindingClass&) const = default;
};

/// Registers the built-in kinds, once for the run.
void Init();
/// A tag holds each kind once.
void RegisterTag(std::string_view tag, const BindingClass& kind);
/// Adds a kind under each of its `TAGS`.
template <class Binding> void Register() {
    const BindingClass kind{
        &Binding::Supports,
        [](ViewModel& model, const std::string& property) -> Ref<ViewBinding> {
            return make<Binding>(model, property);
        },
    };
    for (const std::string_view tag : Binding::TAGS)
        RegisterTag(tag, kind);
}
/// An unbound binding that the caller owns. An element that no registered kind supports gets a `LabelBinding`.
Ref<ViewBinding> CreateBinding(ViewModel& model, Key property, const rml::Element& element);

} // namespace TextBindingFactory

} // namespace veldrane
