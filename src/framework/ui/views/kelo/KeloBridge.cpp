#include "framework/ui/views/kelo/KeloBridge.h"

#include "base/NotBuilt.h"

namespace veldrane::KeloBridge {

bool IsWidget(const rml::Element& /*element*/) {
    return false;
}

bool IsHost(const rml::Element& element) {
    return element.GetTagName() == "kelo";
}

Ref<ComponentInterface> CreatePropertyComponent(rml::Element& widget, const std::string& /*property*/,
                                                ViewModel& /*model*/) {
    NOT_BUILT("KeloPropertyComponent");
    return make<ViewComponent>(widget);
}

Ref<ComponentInterface> CreateLabelComponent(rml::Element& widget, ViewModel& /*model*/) {
    NOT_BUILT("KeloLabelComponent");
    return make<ViewComponent>(widget);
}

Connection RegisterEvent(rml::Element& /*widget*/, const std::string& /*engineEvent*/, ViewModel& /*model*/,
                         std::function<void()> /*handler*/) {
    NOT_BUILT("KeloFramework::registerEventCallback");
    return {};
}

Ref<ViewBinding> CreateSubviewBinding(rml::Element& /*element*/, ViewModel& /*model*/) {
    NOT_BUILT("KeloBridge::CreateSubviewBinding");
    return {};
}

} // namespace veldrane::KeloBridge
