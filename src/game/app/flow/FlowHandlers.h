#pragma once

#include "game/app/flow/AppFlow.h"

namespace veldrane {

class ViewModel;

/// Holds control whenever the player is not idle on the default scene, or a popup is open; otherwise shows a scene.
/// It stands last and always takes control.
class DefaultFlowHandler final : public FlowHandler {
public:
    std::string_view name() const override { return AppFlow::kDefaultHandlerName; }
    bool hasControl() const override;
    bool transition() override;
};

/// Asks again for the player's age when the terms of use were answered without it. It stands first, for legal reasons.
class TouFlowHandler final : public FlowHandler {
public:
    static constexpr std::string_view kView = "coppa_popup_v2";

    std::string_view name() const override { return "tou"; }
    bool hasControl() const override;
    bool transition() override;
};

/// Offers a new version of the client once for each answer of the server that calls for one.
class DownloadPopupFlowHandler final : public FlowHandler {
public:
    std::string_view name() const override { return "downloadpopup"; }
    bool hasControl() const override;
    bool transition() override;

    /// The server's answer about the client's version; the flow starts over for each.
    static void ProcessResponse(const Value& resp);
};

} // namespace veldrane
