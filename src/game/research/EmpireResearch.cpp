#include "game/research/EmpireResearch.h"

#include "framework/core/containers/Collections.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

std::vector<Ref<EmpireResearch>> EmpireResearch::GetActive() {
    return collections::filter_values(GetAll(),
                                      [](const Ref<EmpireResearch>& each) { return each->ends() > serverTime(); });
}

} // namespace veldrane
