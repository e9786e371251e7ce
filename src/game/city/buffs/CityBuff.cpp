/*
 * Keeps the end times of city buffs in step with the server and the province, and answers queries
 * over the rows. A server change passes through _update(), which drops the remembered end when it
 * is outdated, and then _updateEndTime(), which writes the extended one. A changed province
 * extension enters through updateAllExpirations() and takes the same last step. The queries pick
 * rows by their definition and by whether they are active.
 */
#include "game/city/buffs/CityBuff.h"

#include "framework/core/containers/Collections.h"
#include "game/city/City.h"
#include "game/world/provinces/Province.h"

namespace veldrane {

bool CityBuff::_update(const Delta& what) {
    // Compared before the base update, which brings in the new start time and would make the two
    // equal.
    const bool isRenewed = what.has("start_time"_k) && what.number("start_time"_k) != start_time();
    if (!SyncedData::_update(what))
        return false;
    // Forgetting the kept end makes _updateEndTime() take the row's present one as its new base.
    if (isRenewed || what.has("end_time"_k))
        _originalEndTime.reset();
    _updateEndTime();
    return true;
}

void CityBuff::_updateEndTime() {
    if (const Ref<City> city = City::Get(city_id()); city && !isPermanentBuff()) {
        // The extension is added to this kept end, not to the one last written. With an end of
        // 1000 and 200 owed, repeated calls write 1200 each time; without the kept value the
        // second would write 1400.
        _originalEndTime = _originalEndTime.value_or(getEndTime());
        const BuffExtension extension = Province::getBuffExtension(city->province_id());
        // An extension that was over by the time the buff started adds nothing.
        write("end_time"_k, *_originalEndTime + (extension.end_time > start_time() ? extension.owedTo(*this) : 0));
    }
    // Stands outside the condition, so it also runs for permanent buffs and for those whose city
    // is not found.
    predictExpiry();
}

void CityBuff::updateAllExpirations(int provinceId) {
    for (const Ref<CityBuff>& buff : GetAll()) {
        if (const Ref<City> city = City::Get(buff->city_id()); city && city->isInThisProvince(provinceId))
            buff->_updateEndTime();
    }
}

Ref<CityBuff> CityBuff::GetByBuffId(int buffId) {
    const Ref<City> city = City::current();
    return city ? Get(city->id(), buffId) : nullptr;
}

Ref<CityBuff> CityBuff::GetActiveBuffByUid(std::string_view uid) {
    const Buff* definition = Buff::GetByUID(uid);
    const Ref<CityBuff> buff = definition ? GetByBuffId(definition->id()) : nullptr;
    return buff && buff->isActive() ? buff : nullptr;
}

Ref<CityBuff> CityBuff::GetBuffInType(std::string_view type) {
    for (const Ref<CityBuff>& buff : GetAll()) {
        const Buff* definition = buff->definition();
        if (definition && definition->type() == type && !definition->isGift() && buff->isActive())
            return buff;
    }
    return nullptr;
}

double CityBuff::GetDurationByBuffType(std::string_view type) {
    const Ref<CityBuff> buff = GetBuffInType(type);
    // Here 0 means that no buff of the type is active, gifts aside.
    return buff ? buff->getDuration() : 0;
}

bool CityBuff::IsPermanentBuff(std::string_view type) {
    const Ref<CityBuff> buff = GetBuffInType(type);
    return buff && buff->isPermanentBuff();
}

std::optional<std::vector<Ref<CityBuff>>> CityBuff::GetBuffsByStack(std::string_view stack) {
    const auto rows = collections::filter_values(GetAll(), [stack](const Ref<CityBuff>& buff) {
        return buff->definition() && buff->definition()->hasStack(stack);
    });
    return rows.empty() ? std::nullopt : std::optional(collections::filter_values(rows, &CityBuff::isActive));
}

std::vector<Ref<CityBuff>> CityBuff::GetGiftBuffs() {
    return collections::filter_values(GetAll(), [](const Ref<CityBuff>& buff) {
        return buff->definition() && buff->definition()->isGift() && buff->status() == kStatusActive;
    });
}

SetBonusPreview CityBuff::HasSetBonusPreviewBuff() {
    // When several are active, the first in the order of the definitions is reported.
    for (const Buff* definition : Buff::BuffsByType(Buff::kTypeSetBonus)) {
        if (GetActiveBuffByUid(definition->uid()))
            return {.active = true, .uid = definition->uid()};
    }
    return {};
}

} // namespace veldrane
