#pragma once

#include "framework/net/NetHooks.h"
#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane {

namespace rml {
class Document;
}

/// Shows the player what the request channel is doing: the busy indicator, failures and the end of the session.
class NetFeedback final : public NetHooks {
public:
    static constexpr std::string_view kBusyDocument = "busy_indicator.rml";

    /// What the player is told of a failed request.
    static DisplayText Describe(const NetError& error);

    void setActivity(NetActivity activity) override;
    void showError(const NetError& error) override;
    void sessionLost(bool replaced) override;

private:
    Weak<rml::Document> _indicator;
};

} // namespace veldrane
