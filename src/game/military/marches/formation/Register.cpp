#include "game/military/marches/formation/Register.h"

#include "game/military/marches/formation/FormationDocument.h"

namespace veldrane::FormationFeature {

void Register() {
    FormationDocument::Register();
}

} // namespace veldrane::FormationFeature
