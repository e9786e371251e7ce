#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Element;
}

/// A sale shown inside a feature's page.
class EmbeddedContextualBanner : public Object {
public:
    /// Whether an active sale is offered on that page.
    static bool HasContextualSale(std::string_view page_name);
    /// Empty while embedded sales are off, or when no sale is offered on the page.
    static Ref<EmbeddedContextualBanner> Create(int referrer, const Ref<rml::Element>& parent, std::string_view page);

private:
    /// Lives as long as the banner.
    Connection _click;
};

} // namespace veldrane
