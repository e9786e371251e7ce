#pragma once

#include "base/Value.h"

namespace veldrane {

struct NetError;

/// The screen from which a march is sent. It waits for the march's pushed event, and hears how the sending went.
class MarchSendingScene {
public:
    virtual ~MarchSendingScene() = default;

    /// Waits for the pushed event of the march just sent; shows its loading screen if that is slow.
    virtual void createWaitMarchRTETimer() {}
    virtual void cancelWaitMarchRTETimer() {}
    /// Plays the marching sound and shows the loading screen after a moment.
    virtual void premptMarch() {}
    /// With `army_id`, `army_type` and `sent`, as the pushed march event brings them.
    virtual void onResponseSendMarch(const Value& /*answer*/) {}
    /// The formation document's own handling of a refusal, while that document is loaded.
    virtual void onMarchError(const NetError& /*error*/) {}
};

namespace MarchUtil {

/// Marks each hero as marching, so not in the city, or clears the mark.
void SetHeroesPending(const std::vector<Ref<class Hero>>& heroes, bool pending);

} // namespace MarchUtil

} // namespace veldrane
