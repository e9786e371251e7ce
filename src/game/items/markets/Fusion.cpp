/*
 * Asks for the fusion records while they have not come, and finds the conversion row of an offer.
 * FusionSync carries the state: syncData listens and then asks, and the callback marks it done.
 */
#include "game/items/markets/Fusion.h"

#include "base/Strings.h"
#include "framework/net/NetController.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

struct FusionSync {
    bool done = false;
    Connection waiting;
};

} // namespace

void EmpireFusionRecord::syncData() {
    if (isSynced())
        return;
    Runtime::get<FusionSync>().waiting = _addClassListener(syncDataCallback);
    NetController::GetInstance().netRequest({.controller = "fusion", .action = "sync_records", ._noqueue = true});
}

void EmpireFusionRecord::syncDataCallback() {
    // Replacing the whole struct also drops the connection, so later record changes do not post
    // again. Done is set before the post, so observers find isSynced true.
    Runtime::get<FusionSync>() = {.done = true};
    ZRNotificationCenter::GetInstance().post(kEmpireFusionRecordSyncNotification);
}

bool EmpireFusionRecord::isSynced() {
    return Runtime::get<FusionSync>().done;
}

int EmpireFusionRecord::mapStringToType(std::string_view text) {
    return strings::lower(text) == kStrConvertType ? kTypeConvertType : kTypeConvertItem;
}

const StaticData* FusionCatalog::getConversionData() const {
    const bool byItem = strings::lower(text("type"_k)) == EmpireFusionRecord::kStrConvertItem;
    return FindClass(byItem ? "FusionItemConversion" : "FusionTypeConversion")->GetByUID(uid());
}

} // namespace veldrane
