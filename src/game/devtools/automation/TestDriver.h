#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}

/// The functions that external UI-test drivers call by name through the automation service. Each answers a text:
/// "true" or "false", "nil" for something missing, a screen position as "120.000000x455.500000" in device points.
namespace TestDriver {

/// The answer of the function of that name, given its arguments as a list; none when there is no such function.
std::optional<std::string> Call(const std::string& name, const Value& arguments);

/// The searches that the functions share. Documents are walked in index order, hidden documents skipped.
Ref<rml::Element> findElementById(const std::string& id, const Ref<rml::Element>& from = {});
/// The element itself first, then its subtree depth first; visibility is not asked.
Ref<rml::Element> findElementByAId(const Ref<rml::Element>& element, const std::string& automationId);
std::vector<Ref<rml::Element>> findElemntsByTagName(const std::string& tag, const Ref<rml::Element>& from = {});
std::vector<Ref<rml::Element>> findElementsWithAtrribute(const std::string& name, const Ref<rml::Element>& from = {});

} // namespace TestDriver

} // namespace veldrane
