#pragma once

#include "base/Runtime.h"

#include <string_view>

namespace veldrane {

/// What the framework asks of the game's tutorial.
class TutorialHooks : public Singleton<TutorialHooks> {
public:
    virtual ~TutorialHooks() = default;

    /// Whether the game has plugged its tutorial in yet.
    bool exists() const { return typeid(*this) != typeid(TutorialHooks); }
    virtual bool isActive() const { return false; }
    /// Aborts the running slice and tells the player. Only called while the tutorial is active.
    virtual void showError(std::string_view /*message*/) {}
};

} // namespace veldrane
