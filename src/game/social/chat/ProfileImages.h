#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "platform/rml/Element.h"

#include <functional>

namespace veldrane {

class ProfileImages final : public StaticRecord<ProfileImages> {
public:
    static constexpr std::string_view getAvatarItemUID() { return "pi_new_avatar"; }
    /// Shows an image that is no avatar of the catalogue, such as an advisor's, in an avatar box.
    static void setCustomProfile(rml::Element& box, std::string_view image) {
        box.SetInnerRML(markup("<div class='avatar_box custom'><img src='{}'/></div>", image));
    }
};

namespace UnlockedUserObjects {

inline constexpr std::string_view TYPE_HERO_IMAGE = "hero_image";

/// Asks the server for the player's unlocked objects of a kind: the callback gets a map from object id, as decimal
/// text, to 1.
inline void GetByType(std::string_view /*objectType*/, std::function<void(const Value& unlocked)> /*callback*/,
                      std::function<void()> /*onError*/ = {}) {
    NOT_BUILT("UnlockedUserObjects::GetByType");
}

} // namespace UnlockedUserObjects

} // namespace veldrane
