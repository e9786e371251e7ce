#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// The player's records of turning items into other items, fetched when a screen first needs them.
class EmpireFusionRecord final : public SyncedRecord<EmpireFusionRecord> {
public:
    static constexpr int kTypeConvertType = 0;
    static constexpr int kTypeConvertItem = 1;
    static constexpr std::string_view kStrConvertType = "type";
    static constexpr std::string_view kStrConvertItem = "item";
    static constexpr std::string_view kEmpireFusionRecordSyncNotification = "EmpireFusionRecordSyncNotification";

    /// Asks for the records unless they have come. The notification tells of their arrival.
    static void syncData();
    static bool isSynced();
    static int mapStringToType(std::string_view text);

private:
    static void syncDataCallback();
};

/// One fusion offer.
class FusionCatalog final : public StaticRecord<FusionCatalog> {
public:
    /// The row of the conversion sheet that its type names, or null.
    const StaticData* getConversionData() const;
};

} // namespace veldrane
