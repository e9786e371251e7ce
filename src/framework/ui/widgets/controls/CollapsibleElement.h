#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

/// Keeps an element's classes in step with whether it is collapsed.
class CollapsibleElement {
public:
    struct Options {
        bool is_collapsed = false;
        std::string collapsed_class;
        std::string expanded_class;
        /// A disabled element has the inactive class and neither of the others.
        bool is_disabled = false;
        std::string inactive_class;
    };

    CollapsibleElement(Ref<rml::Element> element, Options options);

    void update() const;
    /// Returns whether it is collapsed now.
    bool toggleCollapse();

private:
    Ref<rml::Element> _element;
    Options _state;
};

} // namespace veldrane
