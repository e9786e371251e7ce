#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

/// The application's counters and marks. Each is stored at once, as text.
namespace veldrane::AppSettings {

inline constexpr std::string_view LAUNCH_COUNT = "launch_count";
/// "1" keeps the like-us popup from being offered.
inline constexpr std::string_view LIKE_US = "LikeUsProcessing";
inline constexpr std::string_view LAST_LOGIN_SALE_SEEN = "lastLoginSaleSeen";
inline constexpr std::string_view LAST_SALE_ID = "last_sale_id";
inline constexpr std::string_view LOGINS_WITHOUT_PROMO = "loginsWithoutPromo";

inline constexpr std::string_view KEYS[] = {LAUNCH_COUNT, LIKE_US, LAST_LOGIN_SALE_SEEN, LAST_SALE_ID,
                                            LOGINS_WITHOUT_PROMO};

std::optional<std::string> Get(std::string_view key);
/// An absent value removes the key.
bool Set(std::string_view key, const Value& value);

} // namespace veldrane::AppSettings
