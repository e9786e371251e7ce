#pragma once

#include "base/Runtime.h"

#include <string>
#include <string_view>

namespace veldrane {

/// What the framework asks of the game's tutorial.
class TutorialHooks : public Singleton<TutorialHooks> {
public:
    virtual ~TutorialHooks() = default;

    /// Whether the game has plugged its tutorial in yet.
    bool exists() const { return typeid(*this) != typeid(TutorialHooks); }
    virtual bool isActive() const { return false; }
    /// Puts the highlights of the waiting tap slices on again, after their elements have been rebuilt.
    virtual void tryToHighLight() {}
    /// Aborts the running slice and tells the player. Only called while the tutorial is active.
    virtual void showError(std::string_view /*message*/) {}

    /// The id of the element that the tutorial is watching; empty when there is none.
    virtual std::string watchedElementId() const { return {}; }
    /// The file of the document that the step's highlight stands on; empty while nothing is highlighted.
    virtual std::string watchedDocumentUrl() const { return {}; }
    /// Forgets the watched element and its target.
    virtual void clearWatcherData() {}
    virtual void unlockAndAdvanceSlice() {}
};

} // namespace veldrane
