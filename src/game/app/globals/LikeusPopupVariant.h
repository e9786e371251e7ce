#pragma once

#include <string>

/// The like-us popup's button, in the player's language.
namespace veldrane::LikeusPopupVariant {

/// The image file for the device's language; the English one where that language has none.
std::string GetFbLikeIconByLang();

} // namespace veldrane::LikeusPopupVariant
