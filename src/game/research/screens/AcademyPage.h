#pragma once

#include <string_view>

/// The academy's own page, which lists the research trees and opens one.
namespace veldrane::AcademyPage {

inline constexpr std::string_view kScript = "academy_page";

void Register();

} // namespace veldrane::AcademyPage
