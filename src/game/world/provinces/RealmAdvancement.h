#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A step by which a realm advances, as the sheets define it.
class RealmAdvancement final : public StaticRecord<RealmAdvancement> {
public:
    static constexpr int STATUS_COMING_SOON = 0;
    static constexpr int STATUS_LOCKED = 1;
    static constexpr int STATUS_ACTIVE = 2;
    static constexpr int STATUS_COMPLETED = 3;
    static constexpr int STATUS_EXPIRED = 4;
};

/// How far one province has come with one realm advancement, keyed by province id and advancement id.
class ProvinceRealmAdvancement final : public SyncedRecord<ProvinceRealmAdvancement> {
public:
    /// The record of the player's home province; empty until the server has sent it.
    static Ref<ProvinceRealmAdvancement> GetByRealmAdvId(int realmAdvancementId);
};

} // namespace veldrane
