#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"

#include <string>
#include <string_view>

namespace veldrane {

/// Follows which scene, page or popup is on top, and posts it as an audio game event such as "Scene.City". Only what
/// the sound mapping knows is tracked.
class SoundsStackView final : public BaseController<SoundsStackView> {
public:
    SoundsStackView();

    /// From the bottom to the top.
    const std::vector<std::string>& stack() const { return _stack; }

private:
    void trackActiveScene(const std::string& entry);
    void _trackDocLoad(const std::string& entry);
    void _trackDocUnload(const std::string& entry);
    /// Takes out the topmost occurrence, and answers whether that was the top.
    bool _remove(const std::string& entry);
    void _postSoundEvent();

    std::vector<std::string> _stack;
    std::string _lastPostedEvent;
    Connections _observers;
};

} // namespace veldrane
