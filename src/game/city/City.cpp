#include "game/city/City.h"

#include "base/NotBuilt.h"

namespace veldrane {

void City::init() {
    if (!current())
        setCurrent(this);
}

bool City::_update(const Delta& what) {
    return SyncedData::_update(what);
}

void City::_delete() {
    SyncedData::_delete();
}

Value City::getField(Key key) const {
    return SyncedData::getField(key);
}

double City::getBonusValue(std::string_view) const {
    NOT_BUILT("City::getBonusValue");
    return 0;
}

} // namespace veldrane
