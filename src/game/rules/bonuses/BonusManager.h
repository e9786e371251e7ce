#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A set of bonus values that several bonus models can share, keyed by scope class and scope key.
class BonusScope final : public SyncedRecord<BonusScope> {
public:
    /// Tells the listeners of the models that draw on the scopes which have changed.
    static void _classupdate();

private:
    bool _update(const Delta& what) override;
    void _delete() override;
};

namespace BonusManager {

/// Has the listeners of that synced class hear of changes to scopes of this class.
void RegisterLegacyBonusModel(std::string_view syncName, std::string_view scopeClass);
double GetBonus(std::string_view scopeClass, std::string_view scopeKey, std::string_view uid);
CountMap GetBonuses(std::string_view scopeClass, std::string_view scopeKey);

} // namespace BonusManager

} // namespace veldrane
