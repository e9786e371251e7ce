#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A potion that the city has drunk.
class CityActivePotion final : public SyncedRecord<CityActivePotion> {
public:
    static Ref<CityActivePotion> GetActivePotion();

    double starts() const { return number("starts"_k); }
    double ends() const { return number("ends"_k); }
    /// Localised; empty when its vial is unknown.
    std::string getName() const;
};

} // namespace veldrane
