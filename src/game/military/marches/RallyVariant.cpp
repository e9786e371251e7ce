#include "game/military/marches/RallyVariant.h"

#include "framework/scene/navigation/DocumentStack.h"

namespace veldrane::RallyVariant {

void OpenWarPage(int role, int category, const std::optional<std::string>& warGroupType) {
    Value params = {{"role", role}, {"category", category}};
    if (warGroupType)
        params.set("war_group_type"_k, *warGroupType);
    pushDocument(kWarListPage, params);
}

} // namespace veldrane::RallyVariant
