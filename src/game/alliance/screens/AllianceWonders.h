#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
template <class T> class Ref;

/// One wonder's banner on an alliance page.
namespace AllianceWonderBar {

/// Fills the banner's children; a click on the banner calls `onClick`.
void Configure(const Ref<rml::Element>& element, const std::string& wonderName, const std::string& wonderTitle,
               const std::string& wonderImage, const std::string& wonderText, std::function<void()> onClick,
               const std::string& wonderProvinceName);

} // namespace AllianceWonderBar

/// What this deployment's popup about the great wonder says.
namespace SuperWonderPopupVariant {

/// The messages, localised, in order.
std::vector<std::string> GetSuperWonderInformation();

} // namespace SuperWonderPopupVariant
} // namespace veldrane
