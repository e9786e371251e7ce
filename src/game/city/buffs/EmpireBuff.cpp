/*
 * Keeps an index of active empire buffs by stack name, rebuilt as a whole on a class update. A
 * buff with several stacks is listed under each of them.
 */
#include "game/city/buffs/EmpireBuff.h"

namespace veldrane {

const EmpireBuff::ByStack& EmpireBuff::all_buffs_by_stack() {
    return Runtime::get<ByStack>();
}

void EmpireBuff::rebuildIndex() {
    ByStack index;
    for (const Ref<EmpireBuff>& buff : GetAll()) {
        if (!buff->isActive() || !buff->definition())
            continue;
        for (const std::string& stack : buff->definition()->stack())
            index[stack].push_back(buff);
    }
    Runtime::get<ByStack>() = std::move(index);
}

bool EmpireBuff::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // Must follow the base update, because the prediction reads the new end time.
    predictExpiry();
    return true;
}

} // namespace veldrane
