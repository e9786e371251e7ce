#pragma once

#include "framework/ui/documents/binding/ChangeTracker.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// What a binding keeps for one element. It is kept apart from the element, so that a clone shares none of it.
struct BoundElement final : Object {
    explicit BoundElement(Ref<rml::Element> bound) : element(std::move(bound)) {}

    /// Ends what the attributes set up. The members that outlast an unbind stay.
    void release();
    bool isBound() const { return !onUnbind.empty() || !trackers.empty() || !connections.empty(); }
    bool outlastsUnbind() const { return !patterns.empty() || customObject || templates || templateAttributes; }
    const std::string* findPattern(std::string_view attribute) const;

    Ref<rml::Element> element;

    Signal<> onUnbind;
    std::vector<Ref<ChangeTracker>> trackers;
    Connections connections;
    Value data;

    /// The attributes with `{{...}}` as the markup wrote them.
    std::vector<rml::Attribute> patterns;
    Value customObject;
    std::optional<rml::ElementMap> templates;
    /// Of a template element: those of its attributes that bind.
    std::optional<std::vector<rml::Attribute>> templateAttributes;
};

} // namespace veldrane
