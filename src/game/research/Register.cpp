#include "game/research/Register.h"

#include "game/research/EmpireResearch.h"

namespace veldrane::ResearchFeature {

void Register() {
    Research::Subclass();
    EmpireResearch::_subclass();
}

} // namespace veldrane::ResearchFeature
