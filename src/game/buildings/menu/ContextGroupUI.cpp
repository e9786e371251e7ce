/*
 * Keeps open menus in a map by id and asks each menu itself to open or close. The map changes only
 * after the menu agrees, so a refused close leaves it registered and still updated.
 */
#include "game/buildings/menu/ContextGroupUI.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"

namespace veldrane {

Ref<IContextUI> ContextGroupUI::toggleContext(const Ref<IContextUI>& context) {
    // This `Ref` outlasts the close, so the menu just closed can still be compared with the one
    // asked for.
    const Ref<IContextUI> open = current();
    if (open)
        closeContext(open);
    if (!context || context == open)
        return {};
    openContext(context);
    return context;
}

bool ContextGroupUI::openContext(const Ref<IContextUI>& context) {
    const std::optional<int> id = context ? context->getId() : std::nullopt;
    if (!id || _currentContexts.contains(*id)) {
        log::error("failed to open context %s", Value(id));
        return false;
    }
    if (!context->onOpen())
        return false;
    _currentContexts[*id] = context;
    return true;
}

bool ContextGroupUI::closeContext(const Ref<IContextUI>& context) {
    const std::optional<int> id = context ? context->getId() : std::nullopt;
    // The very same object is required: another context with an equal id cannot close this one.
    if (!id || collections::valueOr(_currentContexts, *id) != context) {
        log::error("failed to close context %s", Value(id));
        return false;
    }
    if (!context->onClose())
        return false;
    _currentContexts.erase(*id);
    return true;
}

void ContextGroupUI::onUpdate() {
    for (const Ref<IContextUI>& context : collections::values(_currentContexts))
        context->onUpdate();
}

Ref<IContextUI> ContextGroupUI::current() const {
    // The map is sorted by id, so with several open this is the lowest id.
    return _currentContexts.empty() ? nullptr : _currentContexts.begin()->second;
}

} // namespace veldrane
