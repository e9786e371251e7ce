#include "game/research/Research.h"

#include "base/NotBuilt.h"

namespace veldrane {

void Research::LinkToResearchPage(const SourceContext&, std::string_view) {
    NOT_BUILT("Research::LinkToResearchPage");
}

} // namespace veldrane
