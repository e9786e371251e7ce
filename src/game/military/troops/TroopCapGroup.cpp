/*
 * Pairs what a bonus allows a troop group with how many troops of that group the current city
 * holds.
 */
#include "game/military/troops/TroopCapGroup.h"

#include "base/Log.h"
#include "game/city/City.h"

namespace veldrane {

TroopKinds TroopCapGroup::CreateIncludeAllOpt() {
    return TroopKinds::All();
}

TroopCapGroup::Info TroopCapGroup::GetInfo(std::string_view capGroupUid, const TroopKinds* include,
                                           const SourceContext* context) {
    const Ref<City> city = City::current();
    if (!city) {
        log::error("no current city");
        return {};
    }
    const TroopCapGroup* group = GetByUID(capGroupUid);
    if (!group) {
        log::error("no troop cap group with uid %s", capGroupUid);
        return {};
    }
    // A context changes only where the capacity comes from; the count below is still taken from
    // the current city.
    const BonusSource& source = context ? context->getBonusSource() : static_cast<const BonusSource&>(*city);
    return {.capacity = source.getBonusValue(group->group_cap_bonus()),
            .count = city->countAllTroopsWithFilters(Value{{"cap_group", capGroupUid}},
                                                     include ? *include : TroopKinds::All())};
}

TroopCapGroup::Info TroopCapGroup::GetInfoExcludingInjured(std::string_view capGroupUid) {
    TroopKinds include = TroopKinds::All();
    // With 300 idle and 50 injured troops the count is 300, not 350, while the capacity stays as
    // it was.
    include.injured = false;
    return GetInfo(capGroupUid, &include);
}

} // namespace veldrane
