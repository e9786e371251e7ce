#include "game/modes/Register.h"

#include "game/modes/caves/EmpireDungeon.h"

namespace veldrane::ModesFeature {

void Register() {
    EmpireDungeon::_subclass();
}

} // namespace veldrane::ModesFeature
