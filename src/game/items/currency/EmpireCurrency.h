#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The balance of one legacy currency of empire scope, keyed by the currency's id.
class EmpireCurrency final : public SyncedRecord<EmpireCurrency> {
public:
    static double GetBalance(int currency_id);
    static double GetBalanceByUid(std::string_view uid);
    /// Hears of each update until the Connection goes. A record that is yet to come is reported when it arrives.
    static Connection RegisterListener(int currency_id, Listener<SyncedData&> listener);

    int currency_type() const { return keyInteger(0); }
    double balance() const { return number("balance"_k); }

private:
    void init() override;
};

} // namespace veldrane
