/*
 * Keeps the player's VIP expiry, which is the time the server sent plus what the buff extension of
 * the current city's province owes, and answers static questions from the current record. An
 * update stores the sent time and then derives the field from it; a changed extension derives it
 * again. Since the sum starts from the sent time, repeating it does not add the extension twice.
 */
#include "game/city/empire/SyncedUserVip.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/items/icons/CustomDenomComponent.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Element.h"

namespace veldrane {

bool SyncedUserVip::isActive() {
    const Ref<SyncedUserVip> vip = current();
    return vip && (vip->isPermanentVipUnlocked() || vip->vip_subscription_expires() > serverTime());
}

bool SyncedUserVip::isPermanentVip() {
    const Ref<SyncedUserVip> vip = current();
    return vip && vip->isPermanentVipUnlocked();
}

const StaticData* SyncedUserVip::GetNextVipPointType() {
    const Ref<SyncedUserVip> vip = current();
    const VipLevel* next = VipLevel::Get((vip ? vip->vip_level() : 0) + 1);
    return next ? next->pointType() : nullptr;
}

std::string SyncedUserVip::GetNextVipPointItemType() {
    const StaticData* type = GetNextVipPointType();
    return type ? type->text("favor_item_type"_k) : "";
}

void SyncedUserVip::updateExpiration(int provinceId) {
    const Ref<City> city = City::current();
    if (const Ref<SyncedUserVip> vip = current(); vip && city && city->isInThisProvince(provinceId))
        vip->extendExpiry();
}

void SyncedUserVip::LoadVipPage() {
    pushDocument(kPage);
}

bool SyncedUserVip::IsLocked(int level, bool isOtherUser) {
    return level <= 0 || (!isOtherUser && !isActive());
}

std::string SyncedUserVip::getVipIcon(int level, bool isOtherUser) {
    return IsLocked(level, isOtherUser) ? "vip_badge_locked.svg" : "vip_badge.svg";
}

Markup SyncedUserVip::getVipRML(int level, bool isOtherUser) {
    return CustomDenomComponent::GetVipRML(level, isOtherUser);
}

void SyncedUserVip::attachAndUpdateVIPComponent(rml::Element& element, int level, bool isOtherUser) {
    CustomDenomComponent::setVipIcon(Ref<rml::Element>(&element), level, isOtherUser);
}

bool SyncedUserVip::isPermanentVipUnlocked() const {
    return vip_subscription_expires() == Buff::kPermanentBuffExpireTime;
}

CountMap SyncedUserVip::getBenefits() const {
    const VipLevel* level = VipLevel::Get(vip_level());
    return level ? level->benefits() : CountMap();
}

bool SyncedUserVip::_update(const Delta& what) {
    // Read before the base class applies the delta. It is empty while no level is known, so the
    // first level that arrives is not announced as a level-up.
    const std::optional<int> oldLevel = optionalInteger("vip_level"_k);
    if (!SyncedData::_update(what))
        return false;
    // The base changes only when the server sends an expiry. On other updates the field may
    // already hold an extension, which would then be counted again.
    if (what.has("vip_subscription_expires"_k))
        _sentExpiry = vip_subscription_expires();
    extendExpiry();
    if (oldLevel && vip_level() > *oldLevel)
        ZRNotificationCenter::GetInstance().post(VIP_LEVEL_UP_NOTIFICATION);
    return true;
}

void SyncedUserVip::extendExpiry() {
    // Permanent VIP is recognised by an exact expiry value, so the field must be left as it is;
    // adding an extension would make that comparison fail.
    if (isPermanentVipUnlocked())
        return _unpredict();
    const Ref<City> city = City::current();
    const BuffExtension extension = city ? Province::getBuffExtension(city->province_id()) : BuffExtension();
    // The extension counts only if the VIP period overlaps it. A VIP from 100 to 200 overlaps an
    // extension from 150 to 300, but not one that starts at 200, as both comparisons are strict.
    const bool ranThen = _sentExpiry > extension.start_time && number("vip_subscription_starts"_k) < extension.end_time;
    const double expiry = _sentExpiry + (ranThen ? extension.owedTo(*this) : 0);
    write("vip_subscription_expires"_k, expiry);
    if (expiry > serverTime())
        _predict(expiry, true);
}

} // namespace veldrane
