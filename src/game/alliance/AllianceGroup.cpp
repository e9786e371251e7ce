#include "game/alliance/AllianceGroup.h"

#include "framework/data/SyncedClass.h"
#include "framework/net/NetController.h"
#include "game/app/loading/LoadingScreenManager.h"

namespace veldrane {

namespace {

/// What waits for the group's record once its lookup has been answered.
struct PendingLookup {
    Connection creation;
};

void hideLoading() {
    LoadingScreenManager::HideLoadingScreen(true);
}

} // namespace

Ref<AllianceGroup> AllianceGroup::Current() {
    return Class().current().as<AllianceGroup>();
}

std::optional<int> AllianceGroup::currentGroupId() {
    const Ref<AllianceGroup> group = Current();
    return group ? std::optional(group->group_id()) : std::nullopt;
}

void AllianceGroup::ClearCurrent() {
    const Ref<AllianceGroup> group = Current();
    if (!group)
        return;
    Class().apply(group->key(), false);
    Class().setCurrent(nullptr);
}

namespace AllianceGroupController {

Promise<> LookupAndSetCurrent(int groupId) {
    Promise<> done;
    LoadingScreenManager::ShowLoadingScreen({.persist = true});
    AllianceGroup::ClearCurrent();
    NetController::GetInstance().netRequest(
        {.controller = std::string(CONTROLLER),
         .action = "lookup",
         .params = {{"group_id", groupId}},
         // The answer's records are applied after this runs, so the group may arrive only then.
         .callback =
             [done](const Value&) {
                 if (AllianceGroup::Current()) {
                     hideLoading();
                     done.fulfill();
                     return;
                 }
                 PendingLookup& pending = Runtime::get<PendingLookup>();
                 pending.creation = AllianceGroup::Class()._addCreateListener([done](SyncedData& record) {
                     AllianceGroup::Class().setCurrent(Ref<SyncedData>(&record));
                     hideLoading();
                     done.fulfill();
                     Runtime::get<PendingLookup>().creation.disconnect();
                 });
             },
         // The persistent screen must not stay up for good.
         ._onError =
             [done](const NetError& error) {
                 hideLoading();
                 done.reject(error.payload);
             }});
    return done;
}

} // namespace AllianceGroupController

} // namespace veldrane
