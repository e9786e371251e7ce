#pragma once

#include "base/Signal.h"
#include "framework/ui/documents/UIDocument.h"

/// This deployment's settings and hooks of the timer bar.
namespace veldrane::CityTimerVariant {

namespace Icons {
inline constexpr std::string_view BUILD = "timerbar_build_icon.png";
inline constexpr std::string_view RESEARCH = "timerbar_research_icon.png";
inline constexpr std::string_view TRAIN = "timerbar_train_icon.png";
} // namespace Icons

inline constexpr bool SecondQueueIcon = false;
inline constexpr bool SplitWorldEmpireTimers = false;

void onLoad(UIDocument& document);
inline void AppendFakeTimers(const Ref<rml::Element>& /*container*/, std::string_view /*fake_timer_class*/) {}

/// The idle bar follows the city's troops while it has at least one user. Pair the calls.
void addSyncedCityUnitListener();
void removeSyncedCityUnitListener();

} // namespace veldrane::CityTimerVariant
