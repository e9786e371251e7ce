/*
 * Reads buff definitions and finds the player's row that belongs to one. The definition's scope
 * decides whether that row is looked for in the current city or in the empire, and remaining time
 * and activity are both read from it. The rest turns definitions into text, filters them by type
 * and orders them by priority.
 */
#include "game/city/buffs/Buff.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/app/utils/BonusText.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/buffs/EmpireBuff.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

// Taking the getter as a member pointer lets the three lookups by id share one null check; an
// unknown id gives nullopt.
std::optional<std::string> textOf(int buffId, std::string (Buff::*read)() const) {
    const Buff* buff = Buff::Get(buffId);
    return buff ? std::optional((buff->*read)()) : std::nullopt;
}

} // namespace

/// A sheet may give a set as a list, or as a map whose keys are the members.
std::vector<std::string> Buff::members(Key set) const {
    std::vector<std::string> names = texts(set);
    const Value keyed = field(set);
    for (const auto& [name, isMember] : keyed.fields()) {
        // A key counts only when its value is true: {"a": true, "b": false} adds "a" alone.
        if (isMember)
            names.push_back(name);
    }
    return names;
}

bool Buff::hasStack(std::string_view name) const {
    return collections::contains(stack(), name);
}

std::string Buff::getBenefitDesc() const {
    std::string description;
    for (const auto& [uid, value] : benefit()) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        // Units "none" and "bool" have no amount to show, only the name. The spaces are added
        // regardless, so such a bonus named Attack becomes " Attack ".
        const bool hasAmount = bonus->unit() != "none" && bonus->unit() != "bool";
        description += (hasAmount ? localizeBonusByUID(value, uid, true) : "") + " " + localize(bonus->name()) + " ";
    }
    return description;
}

std::optional<std::string> Buff::getTypeByBuff(int buffId) {
    return textOf(buffId, &Buff::type);
}

std::optional<std::string> Buff::getCategoryByBuff(int buffId) {
    return textOf(buffId, &Buff::category);
}

std::optional<std::string> Buff::GetNameFromId(int buffId) {
    return textOf(buffId, &Buff::buff_name);
}

std::vector<const Buff*> Buff::BuffsByType(std::string_view type) {
    return collections::filter_values(GetAll(), [type](const Buff* buff) { return buff->type() == type; });
}

double Buff::getPriorityOrder() {
    return SheetConstants::GetNumber("MISC", "BUFF_DISPLAY_ORDER");
}

bool Buff::sort_buff_data(double priority, double otherPriority) {
    // The sheet's number acts as a switch here, and both priorities must be above 0. With highest
    // first, 5 comes before 3, yet 0 still comes before 5, because that pair falls back to lowest
    // first. Equal priorities give false either way, as a sort requires of its comparison.
    const bool highestFirst = priority > 0 && otherPriority > 0 && getPriorityOrder() > 0 &&
                              GameFeatureProvince::isActive("PrioritySortingFeature");
    return highestFirst ? priority > otherPriority : priority < otherPriority;
}

Ref<PlayerBuff> Buff::GetBuffObjectByUID(std::string_view uid) {
    const Buff* buff = GetByUID(uid);
    if (buff && buff->scope() == Scope::CITY)
        return CityBuff::GetByBuffId(buff->id());
    if (buff && buff->scope() == Scope::EMPIRE)
        return EmpireBuff::GetByBuffId(buff->id());
    // Reached for an unknown uid and for other scopes, such as province or tile; the two functions
    // below then report 0 and false.
    return nullptr;
}

double Buff::GetBuffRemainingTime(std::string_view uid) {
    const Ref<PlayerBuff> row = GetBuffObjectByUID(uid);
    return row ? row->getEndTime() - serverTime() : 0;
}

bool Buff::HasActiveBuff(std::string_view uid) {
    const Ref<PlayerBuff> row = GetBuffObjectByUID(uid);
    return row && row->isActive();
}

} // namespace veldrane
