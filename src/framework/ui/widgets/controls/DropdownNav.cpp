/*
 * Stores the bound model in the document's scope, where later calls find it instead of binding
 * again.
 */
#include "framework/ui/widgets/controls/DropdownNav.h"

#include "framework/ui/views/PageView.h"
#include "platform/app/SystemTime.h"

namespace veldrane::DropdownNav {

Ref<ViewModel> Bind(const Ref<rml::Document>& document, std::string_view parentViewName) {
    if (Ref<ViewModel> bound = document->GetScope()["dropdown"_k].as<ViewModel>())
        return bound;
    // The parent's name counts on the binding call only, as later calls have returned by now.
    // Other fields of the document's data are kept.
    if (!parentViewName.empty()) {
        const double now = systemTime();
        Value data = document->GetData();
        data.set("metrics"_k, {{"parent_view_name", parentViewName}, {"initial_ts", now}});
        document->SetData(data);
    }
    Ref<ViewModel> model = PageView::BindView(document, "dropdown_nav");
    document->GetScope().set("dropdown"_k, model);
    return model;
}

} // namespace veldrane::DropdownNav
