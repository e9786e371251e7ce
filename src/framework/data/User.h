#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's account, keyed by user id. `User::current()` is the one that the server sent last.
class User final : public SyncedRecord<User> {
public:
    /// The tier of the first city's account. A linked second city has a higher one.
    static constexpr int kAccountTierPrimary = 1;

    std::int64_t id() const { return keyInteger64(0); }
    /// The balance of the premium currency.
    std::int64_t favor() const { return integer64("favor"_k); }
    double install_ts() const { return number("install_ts"_k); }
    std::optional<double> tou_response_ts() const { return optionalNumber("tou_response_ts"_k); }
    std::optional<int> is_over_age() const { return optionalInteger("is_over_age"_k); }
    std::string chat_id() const { return text("chat_id"_k); }
    std::string lang_code() const { return text("lang_code"_k); }

    int getAccountTier() const { return integer("account_tier"_k, kAccountTierPrimary); }
    bool isPrestigeAccount() const { return getAccountTier() > kAccountTierPrimary; }
    bool hasPortalAccess() const { return flag("portal_access"_k); }
    bool hasGiftMode() const { return flag("gift_mode"_k); }

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
