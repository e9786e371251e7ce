#include "game/modes/caves/Register.h"

#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"

namespace veldrane::PrizeCaves {

void Register() {
    EmpireDungeon::_subclass();
    PrizeCave::Subclass();
    PrizeCaveMonster::Subclass();
}

} // namespace veldrane::PrizeCaves
