#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

/// An order to craft something.
class SyncedCrafting final : public SyncedRecord<SyncedCrafting> {
public:
    int city() const { return integer("city"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    bool isCrafting() const { return ends() > serverTime(); }
};

} // namespace veldrane
