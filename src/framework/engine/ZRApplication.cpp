/*
 * Fans one platform frame phase out to the listeners of a single hub. Whichever function touches
 * the hub first builds it and so connects it to the update phase, after which each frame fires the
 * shared event.
 */
#include "framework/engine/ZRApplication.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/app/Application.h"

namespace veldrane::ZRApplication {
namespace {

struct UpdateHub final : Singleton<UpdateHub> {
    LuaEvent<> updateEvent;
    Connection frame =
        platform::Application::GetInstance().onPhase(platform::FramePhase::Update, &TriggerUpdateEventCallbacks);
};

} // namespace

void Init() {
    UpdateHub::GetInstance();
}

Connection AddUpdateListener(std::function<void()> listener) {
    // Calling an empty std::function throws, so one is refused here and not on every frame.
    if (!listener) {
        log::warning("Unexpected arguments %s %s", nullptr, nullptr);
        return {};
    }
    return updateEvent().addListener([listener = std::move(listener)] { protect(listener); });
}

LuaEvent<>& updateEvent() {
    return UpdateHub::GetInstance().updateEvent;
}

void TriggerUpdateEventCallbacks() {
    updateEvent()();
}

} // namespace veldrane::ZRApplication
