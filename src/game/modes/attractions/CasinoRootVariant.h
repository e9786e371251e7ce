#pragma once

#include "base/Markup.h"

#include <string>

namespace veldrane {

class CasSpinLayout;
class CasinoGame;

/// The markup of the casino's root screen.
namespace CasinoRootVariant {

/// The cell of one offered layout: its game's title and banner, its rewards button, the time its event has left, the
/// lock and the price of a spin.
Markup GetLayoutRml(const CasSpinLayout& layout, const CasinoGame& game, int eventId, int eventType);
/// "Closes in %s" in the language of the first use; only the placeholder takes a value.
const std::string& TIMER_STRING_FORMAT();
/// The id of the countdown of an event layout.
std::string TimerId(int layoutId);

} // namespace CasinoRootVariant

} // namespace veldrane
