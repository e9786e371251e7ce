/*
 * Keeps the current gift package record, works out its level and contents from a city bonus and
 * the static definition, and sends the request that opens it. A flag in the runtime state lets one
 * open request run at a time; it is set before the request goes out and cleared by the error
 * handler or by `onFinishRequest`. The new players' gifts are sorted by priority here, and the
 * first one with a completion time counts as active.
 */
#include "game/quests/gifts/GiftRecords.h"

#include "base/Sort.h"
#include "framework/data/StaticData.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/PageView.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {
namespace {

struct PackageState {
    bool hasActiveRequest = false;
};

const StaticData* packageDefinition() {
    const StaticClass* packages = StaticData::FindClass("GiftPackage");
    return packages ? packages->GetByUID(EmpireGiftPackage::GIFT_PACKAGE_UID) : nullptr;
}

} // namespace

void EmpireGiftPackage::init() {
    if (!current())
        setCurrent(this);
}

// A record that becomes known through an update takes the empty place of the current one; a
// refused update leaves that place alone.
bool EmpireGiftPackage::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    if (!current())
        setCurrent(this);
    return true;
}

// The bonus is cut to a whole number and clamped to the table: with 5 levels, 2.8 gives 2 and 7
// gives 5. Without a city or a definition the level is 0, for which `GetGiftInfo` returns an empty
// value.
int EmpireGiftPackage::GetGiftLevel() {
    const Ref<City> city = City::current();
    const int level = city ? static_cast<int>(city->getHeroBonus(GIFT_PACKAGE_LEVEL_BONUS)) : 0;
    const StaticData* definition = packageDefinition();
    return definition ? std::clamp(level, 0, static_cast<int>(definition->field("levels"_k).size())) : 0;
}

double EmpireGiftPackage::GetRemainingTime() {
    const Ref<EmpireGiftPackage> package = current();
    return package ? package->next_refresh_ts() - serverTime() : 0;
}

// The record is checked too, because the remaining time is also 0 when there is none.
bool EmpireGiftPackage::IsReady() {
    return current() && GetRemainingTime() <= 0;
}

Value EmpireGiftPackage::GetGiftInfo() {
    return GetGiftInfoByLevel(GetGiftLevel());
}

Value EmpireGiftPackage::GetGiftInfoByLevel(int level) {
    const StaticData* definition = packageDefinition();
    if (level <= 0 || !definition)
        return {};
    const Value levels = definition->field("levels"_k);
    const std::size_t count = levels.size();
    // Levels count from 1 and the list from 0, and a level past the end takes the last entry: with
    // 5 levels, level 2 reads index 1 and level 9 reads index 4.
    return count == 0 ? Value() : levels.at(std::min(static_cast<std::size_t>(level), count) - 1);
}

bool EmpireGiftPackage::hasActiveRequest() {
    return Runtime::get<PackageState>().hasActiveRequest;
}

// A callback of the caller's own replaces `onFinishRequest`, so it has to call that itself;
// otherwise the flag stays set after a success and later calls return at once.
void EmpireGiftPackage::OpenGiftPackage(std::function<void(const Value&)> callback) {
    PackageState& state = Runtime::get<PackageState>();
    if (state.hasActiveRequest)
        return;
    state.hasActiveRequest = true;
    NetController::GetInstance().netRequest(
        {.controller = "gift",
         .action = "open_gift_package",
         .callback = std::move(callback),
         ._onError = [](const NetError&) { Runtime::get<PackageState>().hasActiveRequest = false; }});
}

void EmpireGiftPackage::onFinishRequest(const Value& data) {
    // Cleared before the check for data, so that an empty answer also allows the next request.
    Runtime::get<PackageState>().hasActiveRequest = false;
    if (!data.truthy())
        return;
    PageView::LoadModal("vip_reward_popup", {{"rewards", data}});
}

std::vector<const StaticData*> EmpireNewPlayerGifts::GetOrderedGifts() {
    const StaticClass* gifts = StaticData::FindClass("NewPlayerGifts");
    std::vector<const StaticData*> ordered = gifts ? gifts->GetAll() : std::vector<const StaticData*>{};
    stableSort(ordered, [](const StaticData* a, const StaticData* b) {
        const int pa = a->integer("priority"_k);
        const int pb = b->integer("priority"_k);
        // When just one of the two has priority -1, the other goes first: 3, -1, 1 becomes 1, 3,
        // -1. Equal priorities keep their order from the static data.
        if ((pa == -1) != (pb == -1))
            return pb == -1;
        return pa < pb;
    });
    return ordered;
}

std::optional<EmpireNewPlayerGifts::Active> EmpireNewPlayerGifts::GetActiveGift() {
    for (const StaticData* definition : GetOrderedGifts()) {
        const Ref<EmpireNewPlayerGifts> record = Get(definition->id());
        if (record && record->completion_ts() != 0)
            return Active{record, definition};
    }
    return std::nullopt;
}

} // namespace veldrane
