#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "game/tutorial/slices/TriggerCondition.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veldrane::platform {
struct Notification;
}

namespace veldrane {

class TutorialSlice;

/// Keeps the contextual slices that a condition alone starts, and decides whether any contextual slice may start now.
class LuaSliceHandler final : public Singleton<LuaSliceHandler> {
public:
    using EnvInitializer = std::function<void(TriggerCondition::Environment&)>;

    LuaSliceHandler();
    static LuaSliceHandler& getInstance() { return GetInstance(); }

    /// A popup's closing is an attempt of its own, in which `closing` names the popup.
    void onClosingPopup(const platform::Notification& note);

    /// True for a condition slice, which the tap handler may take instead.
    std::optional<bool> tryToAdd(const Ref<TutorialSlice>& slice);
    /// Whether nothing stands in the way of a contextual slice, and the given one meets its trigger.
    bool canTrigger(const Ref<TutorialSlice>& slice = nullptr) const;
    /// True when a slice started, false when none could, nothing when the tap handler took the attempt over.
    std::optional<bool> tryToTrigger(const Value& params = {}, const Ref<TutorialSlice>& slice = nullptr);
    /// Makes the slice current and starts it, for any handler. False for the slice that runs already.
    static std::optional<bool> _runSlice(const Ref<TutorialSlice>& slice);

    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const;
    void removeSlice(const Ref<TutorialSlice>& slice);
    void onTutorialEnd();
    bool holds(const Ref<TutorialSlice>& slice) const;

    static void AddEnvInitializer(EnvInitializer initializer) {
        GetInstance()._envInitializers.push_back(std::move(initializer));
    }
    /// The names of one trigger attempt, with its parameters over them.
    static TriggerCondition::Environment InitGameStateEnvs(const Value& params = {});
    /// The first slice that passes, in ascending key; or all of them when `all` is set.
    static std::vector<Ref<TutorialSlice>> checkSlicesToTrigger(const std::map<int, Ref<TutorialSlice>>& candidates,
                                                                const Value& params, bool all);

    std::map<int, Ref<TutorialSlice>> slices;

private:
    std::vector<EnvInitializer> _envInitializers;
    Connection _closingPopup;
};

} // namespace veldrane
