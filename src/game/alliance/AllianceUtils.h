#pragma once

#include "base/Value.h"
#include "platform/rml/Document.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane::AllianceUtils {

inline constexpr std::string_view kHelpRequestFailedNotification = "alliancehelp_req_failed";

/// "type.id": the one key under which a timer's help is marked, asked for and matched.
std::string formatHelpKey(int helpType, const Value& itemId);
/// "alliancehelp_req_sent" and the help type.
std::string helpRequestSentNotification(int helpType);
bool isHelpInProgress(int helpType, int itemId);
/// Forgets a help that has ended, so that the same timer may ask again next time.
void clearHelpMark(int helpType, int itemId);

/// Whether the player may still ask the alliance for help with that job.
bool canAllianceHelpTimer(int helpType, int itemId);

/// Whether VIP status brings the help by itself.
bool canVipHelp();

/// Asks the alliance for help with a timer. The button of `element`'s document shows again when the ask fails.
void requestAndUpdateHelpRML(const Ref<rml::Element>& element, int helpType, int itemId, bool noQueue,
                             std::function<void()> callback = {});

/// Turns a timer document's button into a help button, or back into a speed-up button.
void setHelpButtonRML(const Ref<rml::Document>& document, std::string_view buttonClass, std::string_view buttonId = {});
void setSpeedupButtonRML(const Ref<rml::Document>& document, std::string_view buttonClass, std::string_view onClick,
                         std::string_view buttonId = {});

/// Whether the research screens work on the alliance's research.
bool isAllianceResearchContext();
void setStoredAllianceResearchContext(std::optional<bool> value);
/// Whether the player leads the alliance.
bool isAllianceLeader();

} // namespace veldrane::AllianceUtils
