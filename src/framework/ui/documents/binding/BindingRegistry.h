#pragma once

#include "base/Runtime.h"
#include "framework/ui/documents/binding/RMLBinding.h"

namespace veldrane {

/// The attribute handlers and component classes that all bindings share.
class BindingRegistry final : public Singleton<BindingRegistry> {
public:
    struct Match {
        const RMLBinding::Handler* handler = nullptr;
        bool ignoresChildren = false;
    };

    void init();

    void addTagHandler(std::string_view tag, std::string_view attribute, RMLBinding::Handler handler);
    /// Taken only where no tag handler is.
    void addBuiltIn(std::string_view attribute, RMLBinding::Handler handler);
    void ignoreChildrenOn(std::string_view attribute);
    Match find(std::string_view tag, std::string_view attribute) const;

    std::map<std::string, RMLBinding::ComponentFactory, std::less<>> componentClasses;
    bool logsAttributes = false;

private:
    struct Handlers {
        std::map<std::string, RMLBinding::Handler, std::less<>> byTag;
        RMLBinding::Handler builtIn;
        bool ignoresChildren = false;
    };

    std::map<std::string, Handlers, std::less<>> _byAttribute;
};

/// The site's value as an expression. Logs `complaint` with the value when it is none.
Ref<BindingExpression> parseOrComplain(const BindSite& site, std::string_view complaint = "Not a valid binding: %s");

} // namespace veldrane
