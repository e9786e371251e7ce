#pragma once

#include "game/cityscene/buildings/RenderBuilding.h"
#include "platform/app/ZRTimer.h"

#include <optional>

namespace veldrane {

struct GlobalGift;

/// The building that hands out the secret and the global gift. While one is ready, a tap collects it.
class RenderGiftBuilding final : public RenderBuilding {
public:
    using RenderBuilding::RenderBuilding;

    void updateStateArt(bool skipSetEmpty = false) override;
    void updateGiftStates();

private:
    void init() override;
    void singleTap() override;
    /// Tells the kingdom when the global gift that the shrine showed has ended untaken.
    void noticeEndOfShownGift(const std::optional<GlobalGift>& shown);

    bool has_global_gift = false;
    bool has_secret_gift = false;
    int _displayedGlobalGift = 0;
    double _displayedGlobalGiftEnds = 0;
    ScopedTimer _globalGiftEnd;
    Connections _giftListeners;
};

} // namespace veldrane
