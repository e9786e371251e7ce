/*
 * Reads the player's synced dark energy count; a record makes itself current when it initialises.
 */
#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's prize cave.
class EmpireDungeon final : public SyncedRecord<EmpireDungeon> {
public:
    double dark_energy_count() const { return number("dark_energy_count"_k); }

private:
    void init() override { setCurrent(this); }
};

} // namespace veldrane
