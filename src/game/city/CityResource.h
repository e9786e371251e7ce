#pragma once

#include "framework/data/SyncedData.h"

#include <optional>

namespace veldrane {

class City;

/// A city's balance of one currency, keyed by city id and currency id. It runs on by itself between the server's
/// updates. A row whose currency or city is unknown is inert: it refuses every update.
class CityResource final : public SyncedRecord<CityResource> {
public:
    /// Balances are stored times this, so that one second at a rate per hour adds just that rate.
    static constexpr double kAmountScale = 3600;

    int city_id() const { return keyInteger(0); }
    /// The currency's id.
    int id() const { return keyInteger(1); }
    /// Empty for an inert row.
    const std::string& internal_name() const { return _internalName; }
    /// In whole units.
    double getAmount() const;
    Value getField(Key key) const override;

    /// The city's catch-up time, when it is one that the server could have sent at `now`: neither far ahead of the
    /// client's reading of its clock nor absurdly old.
    static std::optional<double> PlausibleCatchUp(double catchUp, double now);

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _delete() override;
    double setTime(const Delta& what) const;
    void predict();

    Weak<City> _city;
    std::string _internalName;
    /// The server time at which `amount` holds.
    double _updateTs = 0;
    /// The same for the last balance that the prediction did not write.
    double _setTs = 0;
    /// That balance.
    double _setAmount = 0;
    bool _predicting = false;
    Connection _tick;
};

} // namespace veldrane
