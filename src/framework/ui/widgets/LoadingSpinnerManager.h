#pragma once

#include "base/Value.h"

namespace veldrane::rml {
class Element;
}

/// Keeps one spinner for each key. The key is `parent_id`, which may be any value, or else the element's id.
namespace veldrane::LoadingSpinnerManager {

void showSpinnerOn(const Ref<rml::Element>& element, const Value& parent_id = {});
void removeSpinnerOn(const Ref<rml::Element>& element, const Value& parent_id = {});
void destroyAllSpinners();

} // namespace veldrane::LoadingSpinnerManager
