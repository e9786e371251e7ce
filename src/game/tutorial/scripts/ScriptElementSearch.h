#pragma once

#include "base/Ref.h"

#include <functional>
#include <string>

namespace veldrane {

namespace rml {
class Element;
}
class TutorialScript;

/// Looks for the element of a sequence's click in the open documents of the active scene, asking documents that can
/// scroll to an element to do so, until it shows up or the time is out. Input is blocked meanwhile.
namespace ScriptElementSearch {

/// `found` is called once, with the element or with nothing after the time-out. The runner keeps the search's timers.
void Start(TutorialScript& script, const std::string& idPath, bool hideSpinner,
           std::function<void(const Ref<rml::Element>&)> found);

} // namespace ScriptElementSearch

} // namespace veldrane
