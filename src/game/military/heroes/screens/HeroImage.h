#pragma once

#include "base/Ref.h"

#include <functional>
#include <string_view>

namespace veldrane {

class Hero;
namespace rml {
class Element;
}

namespace HeroDisplayUtil {

/// Shows the hero's scene in the element's render slot; the result releases it, and the caller calls it on close.
std::function<void()> LoadHeroImage(const Ref<rml::Element>& element, const Hero& hero, std::string_view prefix);

} // namespace HeroDisplayUtil

} // namespace veldrane
