#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class ProfileImages final : public StaticRecord<ProfileImages> {
public:
    static constexpr std::string_view getAvatarItemUID() { return "pi_new_avatar"; }
};

namespace UnlockedUserObjects {

inline constexpr std::string_view TYPE_HERO_IMAGE = "hero_image";

} // namespace UnlockedUserObjects

} // namespace veldrane
