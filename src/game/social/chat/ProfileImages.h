#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}

/// A decoration drawn over an avatar.
class ProfileImageAdornments final : public StaticRecord<ProfileImageAdornments> {
public:
    std::string image() const { return text("image"_k); }
};

/// A player's avatar, as every screen shows it: its picture, adornment and frame, greyed while locked, and an enemy
/// portrait in its place during province events.
class ProfileImages final : public StaticRecord<ProfileImages> {
public:
    static constexpr int TYPE_PURCHASABLE = 0;
    static constexpr int TYPE_FREE = 1;
    static constexpr int TYPE_CAPTIVE = 2;
    static constexpr std::string_view kPrisonerInvaderImage = "chat_avatar_prisoner_invader.png";

    std::string uid() const { return text("uid"_k); }
    std::string image() const { return text("image"_k); }
    std::string unframed_image() const { return text("unframed_image"_k); }
    std::string chat_frame() const { return text("chat_frame"_k); }
    std::string swapped_uid() const { return text("swapped_uid"_k); }
    double order() const { return number("order"_k); }

    /// The avatar box of an avatar by id; an unknown id gives a box with nothing in it. The chat id only chooses the
    /// enemy portrait.
    static Markup getImageRML(int avatarId, int adornmentIndex, bool isEnemy, bool isLocked,
                              std::optional<double> chatId = {});
    static Markup getImageRMLByAvatar(const ProfileImages* avatar, int adornmentIndex, bool isEnemy, bool isLocked,
                                      std::optional<double> chatId = {});
    /// A box that shows one image, such as an advisor's.
    static Markup setCustomProfile(std::string_view image);
    static void setCustomProfile(rml::Element& box, std::string_view image);
    /// Empty while adornments are off or the adornment has no image.
    static std::string GetAdornmentUrl(int adornmentIndex);
    /// Never locked; the enemy form for a city of another alliance in a province against the player's.
    static Markup checkAndGetAvatarImage(int avatarId, int adornmentIndex, const Value& userId, const Value& empireId,
                                         const Value& allianceId, int provinceId);
    /// The avatar shown in this one's place while avatars are swapped; the same id when there is none.
    static int GetSwappedID(int avatarId);
    /// Sorts by display priority.
    static void priorityComparator(std::vector<const StaticData*>& records);
    static double getPriorityOrder();
    static bool isAvatarCrateUsed();
    static constexpr std::string_view getFeatureName() { return "ProfileImage"; }
    static constexpr std::string_view getAvatarItemUID() { return "pi_new_avatar"; }
    static std::string getInvaderImage(std::optional<double> chatId);
};

namespace ProfileImagesVariant {
/// One of this build's three enemy portraits, by chat id.
std::string getInvaderImage(std::optional<double> chatId);
} // namespace ProfileImagesVariant

} // namespace veldrane
