#pragma once

#include "game/cityscene/buildings/RenderBuilding.h"

namespace veldrane {

/// The building that hands out the secret and the global gift. While one is ready, a tap collects it.
class RenderGiftBuilding final : public RenderBuilding {
public:
    using RenderBuilding::RenderBuilding;

    void updateStateArt(bool skipSetEmpty = false) override;
    void updateGiftStates();

private:
    void init() override;
    void singleTap() override;

    bool has_global_gift = false;
    bool has_secret_gift = false;
    int _displayedGlobalGift = 0;
    Connections _giftListeners;
};

} // namespace veldrane
