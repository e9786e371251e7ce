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
/// Whether a scene of that name shows the alliance's research.
bool isAllianceResearchScene(std::string_view sceneName);
void setStoredAllianceResearchContext(std::optional<bool> value);
/// Whether the player leads the alliance.
bool isAllianceLeader();

/// The alliance's store: its own page, or the item store on its alliance tab where the loyalty store runs.
void openAllianceStore();
/// Runs `open` unless the city has not yet unlocked alliances, which a toast then says; true when it ran.
bool OpenAlliancePage(const std::function<void()>& open);

} // namespace veldrane::AllianceUtils

/// This build's settings of the alliance utilities.
namespace veldrane::AllianceUtilsVariant {
/// Whether opening the alliance page first checks that the city has unlocked alliances.
inline constexpr bool enable_guild_validation_toast = false;
} // namespace veldrane::AllianceUtilsVariant

/// This build's settings of the helps page and its rows.
namespace veldrane::AllianceHelpsVariant {
inline constexpr bool UseEmpirePortrait = false;
/// Starts the sparkle of a progress bar's two particle children.
void showProgressbarParticle(const Ref<rml::Element>& bar);
} // namespace veldrane::AllianceHelpsVariant

namespace veldrane::AllianceHelpsTableviewcellVariant {
void showProgressbarParticle(const Ref<rml::Element>& bar);
} // namespace veldrane::AllianceHelpsTableviewcellVariant
