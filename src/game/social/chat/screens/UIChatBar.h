#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

namespace veldrane {

/// The chat bar of the HUD: the last lines of the current room, which open the chat when tapped.
class UIChatBar : public Object {
public:
    /// Empty while the HUD shows none.
    static Ref<UIChatBar> GetInstance() { return Runtime::get<Shown>().bar.lock(); }
    static void SetInstance(const Ref<UIChatBar>& bar) { Runtime::get<Shown>().bar = bar; }

    /// Shows the rooms' badges again.
    void updateBadges() { onUpdateBadges.emit(); }
    void hide() { onShow.emit(false); }
    void show() { onShow.emit(true); }
    Signal<> onUpdateBadges;
    Signal<bool> onShow;

private:
    struct Shown {
        Weak<UIChatBar> bar;
    };
};

} // namespace veldrane
