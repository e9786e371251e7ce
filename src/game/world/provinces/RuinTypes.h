#pragma once

#include <array>
#include <optional>
#include <string_view>

/// The kinds of ruin control point, as the server numbers them in a tile's `ruin_type`, with their ownership rules.
namespace veldrane::RuinTypes {

struct Type {
    int VALUE = 0;
    std::string_view TYPE_NAME;
    /// Empty where the type has no category of its own.
    std::string_view SHEET_CATEGORY;
    /// A player whose city stands in another province may still act against the ruin.
    bool ALLOW_FOREIGN_OWNER = false;
    bool REQUIRE_ALLIANCE = false;
    bool LIMIT_OWNERSHIP = false;
    bool LIMIT_ALLIANCE_OWNERSHIP = false;
    /// The hero bonus that lets traps march there; absent, or empty, where none does.
    std::optional<std::string_view> UNLOCKED_MOBILE_TRAP_BONUS;
};

inline constexpr Type RESOURCE{0, "Resource", "", false, false, false, false, std::nullopt};
inline constexpr Type SHRINE{1, "Shrine", "SHRINE", false, false, true, false, "unlock_mobile_trap_march_to_shrines"};
inline constexpr Type CAPITAL{2, "Capital", "CAPITAL", false, true, true, true, ""};
inline constexpr Type VASSAL{3, "Vassal", "VASSAL", false, false, true, false, "unlock_mobile_trap_march_to_vassals"};

/// In value order, so that a tile's `ruin_type` counted from 0 is the position of its entry.
inline constexpr std::array<Type, 4> VALUES{RESOURCE, SHRINE, CAPITAL, VASSAL};

/// The entry of a tile's `ruin_type`; absent for a number that names none.
inline const Type* FromValue(int value) {
    return value >= 0 && value < static_cast<int>(VALUES.size()) ? &VALUES[static_cast<std::size_t>(value)] : nullptr;
}

} // namespace veldrane::RuinTypes
