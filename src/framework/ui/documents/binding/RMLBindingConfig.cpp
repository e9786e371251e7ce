/*
 * Holds the default binding setup: it registers the further attribute handlers and decides whether
 * a document's first bind may run as a task.
 */
#include "framework/ui/documents/binding/RMLBindingConfig.h"

#include "framework/core/hooks/TutorialHooks.h"
#include "framework/ui/documents/attributes/Attributes.h"

namespace veldrane {

void RMLBindingConfig::InitExtensions() {
    BindInput::Register();
    BindTableView::Register();
    BindBusy::Register();
    BindVisible::Register();
    BindShow::Register();
    BindIf::Register();
    BindInnerRml::Register();
}

bool RMLBindingConfig::ShouldAsyncLoad() const {
    const TutorialHooks& tutorial = TutorialHooks::GetInstance();
    // With no tutorial object at all the answer is false, so the first bind is synchronous then
    // too.
    return tutorial.exists() && !tutorial.isActive();
}

} // namespace veldrane
