#pragma once

#include "game/app/flow/AppFlow.h"

namespace veldrane {

/// Gives the tutorial its turn in the application's flow. It keeps the splash up until the flow has reached it.
class TutorialFlowHandler final : public FlowHandler {
public:
    static constexpr std::string_view kFinishKey = "tutorial";

    std::string_view name() const override { return "tutorial"; }
    bool hasControl() const override;
    bool transition() override;
    void initFlow() override;

private:
    /// On the next tick of the timers, outside the flow's own pass.
    void releaseFinishKey() const;

    bool _transitioned = false;
};

} // namespace veldrane
