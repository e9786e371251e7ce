/*
 * Builds the avatar box markup and settles which picture goes in it. Callers with an id go through
 * the record lookup, and checkAndGetAvatarImage first works out whether the owner counts as an
 * enemy; these paths end in getImageRMLByAvatar, which combines picture, adornment and frame.
 * Sorting, swapping and the crate check stand beside that path. The display order setting is kept
 * in a Runtime object after its first read.
 */
#include "game/social/chat/ProfileImages.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "game/alliance/CityRelations.h"
#include "game/app/utils/PopupUtils.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/items/EmpireInventory.h"
#include "platform/rml/Element.h"

#include <array>
#include <cmath>

namespace veldrane {

namespace {

constexpr std::array<std::string_view, 3> kInvaderImages = {"chat_avatar_invader_01.png", "chat_avatar_invader_02.png",
                                                            "chat_avatar_invader_03.png"};

// Empty until the setting is first read, so that a setting of 0 still counts as read.
struct DisplayOrder {
    std::optional<double> value;
};

// The three img elements are written even when a source is empty, so the box keeps the same
// structure for every avatar.
Markup avatarBox(bool locked, std::string_view image, std::string_view adornment, std::string_view frame) {
    return markup("<div class='item_denom_box'><img id='dynamic_image' class='item_image_1{}' src='{}'/>"
                  "<img id='adornments' class='avatar_adornments' src='{}'/>"
                  "<img id='frame' class='item_image_frame' src='{}'/></div>",
                  locked ? " grey_transparent" : "", image, adornment, frame);
}

} // namespace

Markup ProfileImages::getImageRML(int avatarId, int adornmentIndex, bool isEnemy, bool isLocked,
                                  std::optional<double> chatId) {
    return getImageRMLByAvatar(Get(avatarId), adornmentIndex, isEnemy, isLocked, chatId);
}

Markup ProfileImages::getImageRMLByAvatar(const ProfileImages* avatar, int adornmentIndex, bool isEnemy, bool isLocked,
                                          std::optional<double> chatId) {
    // An unknown avatar gives the empty box, and the locked and enemy flags are ignored.
    if (!avatar)
        return avatarBox(false, "", "", "");
    const std::string adornment = GetAdornmentUrl(adornmentIndex);
    std::string image = avatar->image();
    std::string frame;
    // The frame is used only together with the unframed picture; an avatar without one keeps its
    // plain image and gets no frame.
    if (const std::string unframed = avatar->unframed_image(); !unframed.empty()) {
        image = unframed;
        frame = avatar->chat_frame();
    }
    // This must follow the choice of picture, because the test for "_prisoner_" looks at the name
    // chosen above. The enemy portrait drops the frame, while the adornment and the grey of a
    // locked avatar stay.
    if (isEnemy) {
        image = image.find("_prisoner_") != std::string::npos ? std::string(kPrisonerInvaderImage)
                                                              : getInvaderImage(chatId);
        frame.clear();
    }
    return avatarBox(isLocked, image, adornment, frame);
}

Markup ProfileImages::setCustomProfile(std::string_view image) {
    return avatarBox(false, image, "", "");
}

void ProfileImages::setCustomProfile(rml::Element& box, std::string_view image) {
    box.SetInnerRML(setCustomProfile(image));
}

std::string ProfileImages::GetAdornmentUrl(int adornmentIndex) {
    if (!GameFeatureCohort::isActive("AvatarAdornmentsFeature"))
        return {};
    const ProfileImageAdornments* adornment = ProfileImageAdornments::Get(adornmentIndex);
    return adornment ? adornment->image() : std::string();
}

Markup ProfileImages::checkAndGetAvatarImage(int avatarId, int adornmentIndex, const Value& userId,
                                             const Value& empireId, const Value& allianceId, int provinceId) {
    const Ref<Empire> empire = Empire::current();
    const int home = empire ? empire->home_province_id() : 0;
    // All four conditions must hold: not the player's own city, not an alliance member's, a
    // province against the home province, and the feature switched on. Without a current empire
    // the home province is passed as 0.
    const bool enemy =
        !GameUtils::isMyCity(userId, empireId) && !GameUtils::isAllianceMemberCity(userId, empireId, allianceId) &&
        GameEvents::isAgainst(home, provinceId) && GameFeatureCohort::isActive("KvkEnemyPortraitFeature");
    return getImageRML(avatarId, adornmentIndex, enemy, false, userId.optionalNumber());
}

int ProfileImages::GetSwappedID(int avatarId) {
    const ProfileImages* avatar = Get(avatarId);
    if (!avatar)
        return avatarId;
    // The swap is stored as a uid, so it is resolved to a record to get the id. If either lookup
    // fails, the given id comes back.
    const ProfileImages* swapped = GetByUID(avatar->swapped_uid());
    return swapped ? swapped->id() : avatarId;
}

double ProfileImages::getPriorityOrder() {
    DisplayOrder& order = Runtime::get<DisplayOrder>();
    if (!order.value)
        order.value = SheetConstants::GetNumber("MISC", "PROFILE_IMAGES_DISPLAY_ORDER", 0);
    return *order.value;
}

void ProfileImages::priorityComparator(std::vector<const StaticData*>& records) {
    const bool descending = getPriorityOrder() > 0;
    // Records are compared by order as soon as one of the two has a positive order, otherwise by
    // uid. Orders 0, 2 and 5 become 5, 2, 0 when descending and 0, 2, 5 when ascending. Equal
    // positive orders count as ties and do not fall back to uid.
    stableSort(records, [descending](const StaticData* a, const StaticData* b) {
        const double orderA = a->number("order"_k);
        const double orderB = b->number("order"_k);
        if (orderA > 0 || orderB > 0)
            return descending ? orderA > orderB : orderA < orderB;
        return a->text("uid"_k) < b->text("uid"_k);
    });
}

bool ProfileImages::isAvatarCrateUsed() {
    return EmpireInventory::HasItem(getAvatarItemUID());
}

std::string ProfileImages::getInvaderImage(std::optional<double> chatId) {
    return ProfileImagesVariant::getInvaderImage(chatId);
}

std::string ProfileImagesVariant::getInvaderImage(std::optional<double> chatId) {
    // A missing or non-finite id counts as 0, and sign and fraction are dropped. The remainder is
    // taken before the cast, so a huge id cannot overflow the index: -7.9 becomes 7, then 1, which
    // picks the second portrait.
    const double id = chatId && std::isfinite(*chatId) ? std::floor(std::fabs(*chatId)) : 0;
    const auto index = static_cast<std::size_t>(std::fmod(id, 3.0));
    return std::string(kInvaderImages[index]);
}

} // namespace veldrane
