#pragma once

/// The values of a control point's `ruin_type`.
namespace veldrane::RuinTypes {

struct Type {
    int VALUE = 0;
};

inline constexpr Type SHRINE{1};
inline constexpr Type VASSAL{3};

} // namespace veldrane::RuinTypes
