/*
 * Gives access to shared bonus scopes and alerts the models that draw on them. An update or
 * deletion notes the scope class in ScopeLinks; _classupdate turns the noted classes into model
 * names and touches those synced classes. BonusModel::_update supplies the links through
 * RegisterLegacyBonusModel.
 */
#include "game/rules/bonuses/BonusManager.h"

#include <set>

namespace veldrane {

namespace {

struct ScopeLinks {
    std::map<std::string, std::set<std::string>> modelsByScopeClass;
    std::set<std::string> changedScopeClasses;
};

void noteChange(const BonusScope& scope) {
    Runtime::get<ScopeLinks>().changedScopeClasses.insert(scope.keyText(0));
}

} // namespace

bool BonusScope::_update(const Delta& what) {
    noteChange(*this);
    return SyncedData::_update(what);
}

void BonusScope::_delete() {
    noteChange(*this);
    SyncedData::_delete();
}

void BonusScope::_classupdate() {
    ScopeLinks& links = Runtime::get<ScopeLinks>();
    // A set, so a model linked to several changed scope classes is touched once per call.
    std::set<std::string> models;
    // The exchange empties the notes before any model is touched, so a change noted during a touch
    // waits for the next call.
    for (const std::string& scopeClass : std::exchange(links.changedScopeClasses, {})) {
        const std::set<std::string>& linked = links.modelsByScopeClass[scopeClass];
        models.insert(linked.begin(), linked.end());
    }
    for (const std::string& model : models) {
        if (SyncedClass* synced = FindClass(model))
            synced->touch();
    }
}

// Registering the same pair again, as repeated payloads do, adds nothing.
void BonusManager::RegisterLegacyBonusModel(std::string_view syncName, std::string_view scopeClass) {
    Runtime::get<ScopeLinks>().modelsByScopeClass[std::string(scopeClass)].emplace(syncName);
}

double BonusManager::GetBonus(std::string_view scopeClass, std::string_view scopeKey, std::string_view uid) {
    const Ref<BonusScope> scope = BonusScope::Get(scopeClass, scopeKey);
    return scope ? scope->number(uid) : 0;
}

CountMap BonusManager::GetBonuses(std::string_view scopeClass, std::string_view scopeKey) {
    const Ref<BonusScope> scope = BonusScope::Get(scopeClass, scopeKey);
    return scope ? Counts::fromValue(scope->values()) : CountMap();
}

} // namespace veldrane
