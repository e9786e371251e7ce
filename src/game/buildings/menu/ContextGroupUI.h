#pragma once

#include "base/Ref.h"

#include <map>
#include <optional>

namespace veldrane {

/// A menu that hangs on something in a scene.
class IContextUI : public Object {
public:
    virtual std::optional<int> getId() const = 0;
    /// Opening and closing answer whether they succeeded.
    virtual bool onOpen() = 0;
    virtual void onUpdate() = 0;
    virtual bool onClose() = 0;
};

/// Keeps a scene's open menus, of which toggling leaves at most one.
class ContextGroupUI {
public:
    /// Closes the open one, and opens the one given unless it is that very one. Returns what it tried to open.
    Ref<IContextUI> toggleContext(const Ref<IContextUI>& context = {});
    bool openContext(const Ref<IContextUI>& context);
    bool closeContext(const Ref<IContextUI>& context);
    void onUpdate();
    /// Forgets the open menus without closing them.
    void cleanup() { _currentContexts.clear(); }

    /// Empty when none is open.
    Ref<IContextUI> current() const;

private:
    std::map<int, Ref<IContextUI>> _currentContexts;
};

} // namespace veldrane
