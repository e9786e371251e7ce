#pragma once

#include "framework/ui/documents/Subtree.h"

namespace veldrane {

class Hero;

/// Draws a hero's experience bar: the elements "xp_val", "level_progress" and, where there are, "unlock_level_icon"
/// and "level_up_icon".
namespace HeroXpBarManager {

/// Whether the hero can unlock its next level now.
bool UpdateXpBar(const Subtree& document, const Hero& hero);
bool UpdateXpBarOnElement(const Ref<rml::Element>& element, const Hero& hero);

} // namespace HeroXpBarManager

} // namespace veldrane
