#pragma once

#include "base/Value.h"
#include "framework/engine/audio/SoundEntry.h"

#include <functional>
#include <string>
#include <string_view>

/// The announcement banners: one shows at a time, the rest wait in order. Global announcements come from the game
/// server by themselves and show only when every registered test lets them; a banner waits while a can-show test
/// answers false or the tutorial runs.
namespace veldrane::Announcements {

inline constexpr std::string_view kGlobalAnnouncementEvent = "EVENT_GLOBAL_ANNOUNCEMENT";
inline constexpr std::string_view kGlobalDocument = "global_announcement.rml";
/// How long a banner stays, in seconds.
inline constexpr double kShownSeconds = 6;

using PayloadTest = std::function<bool(const Value& payload)>;
using SceneTest = std::function<bool()>;

void addCanShowGlobalAnnouncmentCallback(PayloadTest test);
void addCanShowAnnouncementCallback(SceneTest test);
void addShouldDelayAnnouncementCallback(SceneTest test);
/// Shows the payload in that banner document with that sound, under the queue's rules, without the global test.
void pushAnnouncement(const Value& payload, std::string_view documentName, const SoundEntry& sound);
/// Starts hearing the server's global announcements; once per session.
void Initialize();
/// Shows the next banner when the screen allows it; the queue calls it each time it may.
void update();
/// Waiting banners, the one shown not among them.
std::size_t pendingCount();

} // namespace veldrane::Announcements

/// The game's rules for the banners: which may appear, where, for which isolation group, and which wait for their
/// solo event to become visible.
namespace veldrane::UlvAnnouncements {

inline constexpr std::string_view kGameEventAnnouncement = "EVENT_GAMEEVENT_ANNOUNCEMENT";
inline constexpr std::string_view kGameEventDocument = "gameeventsv2_announcement.rml";
inline constexpr double kCategoryLatency = 180;

void Initialize();
bool canShowGlobalAnnouncement(const Value& payload);
bool canShowAnnouncement();
void _GameEventAnnouncementRTE(const std::string& event, const Value& payload);
/// Held for events not yet visible, by kind.
std::size_t delayedGameEventCount();
std::size_t delayedGlobalCount();

} // namespace veldrane::UlvAnnouncements

namespace veldrane::GlobalAnnouncementVariant {
/// Whether the banner stays up longer: the player's city stands in the super wonder's province.
bool ShouldDelayHide();
} // namespace veldrane::GlobalAnnouncementVariant
