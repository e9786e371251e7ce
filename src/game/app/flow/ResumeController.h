#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <array>
#include <functional>
#include <string_view>

namespace veldrane {

/// Tells the game when the application leaves and regains the screen, in the order background, foreground, active,
/// and fetches the player's records again after a resume. The instance is what older code calls `g_resumeController`.
class ResumeController final : public Object, public Singleton<ResumeController> {
public:
    enum class Kind { Background, Foreground, Active, InActive };
    static constexpr Kind kBackgroundNotif = Kind::Background;
    static constexpr Kind kForegroundNotif = Kind::Foreground;
    static constexpr Kind kActiveNotif = Kind::Active;
    static constexpr Kind kInActiveNotif = Kind::InActive;

    /// Posted once the records have been fetched again after a resume.
    static constexpr std::string_view kSyncCompleteNotif = "ResumeController.kSyncCompleteNotif";

    /// The callback runs at every such moment until the connection goes. (`register` is a word of the language.)
    Connection registerFor(Kind kind, std::function<void()> callback);

    /// From the moment that the game leaves the foreground until it has resumed.
    bool isPaused() const { return _paused; }
    /// From the return to the foreground until the records have been fetched again.
    bool isResuming() const { return _resuming; }

private:
    void init() override;
    void notify(Kind kind) { _listeners[static_cast<std::size_t>(kind)](); }
    void onForeground();

    std::array<Signal<>, 4> _listeners;
    Connections _observers;
    bool _paused = false;
    bool _resuming = false;
};

} // namespace veldrane
