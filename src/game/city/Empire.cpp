#include "game/city/Empire.h"

namespace veldrane {

void Empire::init() {
    if (!current())
        setCurrent(this);
}

bool Empire::_update(const Delta& what) {
    return SyncedData::_update(what);
}

void Empire::_delete() {
    SyncedData::_delete();
}

} // namespace veldrane
