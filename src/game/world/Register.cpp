#include "game/world/Register.h"

#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"

namespace veldrane::WorldFeature {

void Register() {
    WonderBuff::Subclass();
    Province::_subclass();
    ProvinceTitle::_subclass();
}

} // namespace veldrane::WorldFeature
