#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// One of the player's cities, keyed by city id.
class City final : public SyncedRecord<City> {
public:
    int id() const { return keyInteger(0); }

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
