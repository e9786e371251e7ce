#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A balance that belongs to the account.
class UserCurrency final : public SyncedRecord<UserCurrency> {
public:
    std::string currency_uid() const { return text("currency_uid"_k); }
    double balance() const { return number("balance"_k); }
};

} // namespace veldrane
