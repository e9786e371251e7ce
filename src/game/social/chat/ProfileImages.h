#pragma once

#include "base/Markup.h"
#include "base/NotBuilt.h"
#include "framework/data/StaticClass.h"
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

    /// A player's picture in its frame; an enemy's and a locked one are marked by class.
    static Markup getImageRML(int avatarId, int adornmentIndex, bool enemy, bool locked) {
        const StaticClass* images = StaticData::FindClass("ProfileImages");
        const StaticData* avatar = images ? images->Get(avatarId) : nullptr;
        return markup("<div class='profile_picture{}{}'><img src='{}'/><div class='profile_frame frame_{}'/></div>",
                      enemy ? " enemy" : "", locked ? " locked" : "",
                      avatar ? avatar->text("image"_k, "profile_default.png") : std::string("profile_default.png"),
                      adornmentIndex);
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
