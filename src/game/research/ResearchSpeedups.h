#pragma once

#include "base/Value.h"

namespace veldrane {

namespace rml {
class Document;
}

namespace GameUtils {

/// A running research.
struct ResearchEntry {
    int researchId = 0;
    double startTime = 0;
    double completionTime = 0;
};

/// The item store, offering the speed-ups of that research; `options` replaces the computed entries of its names.
Ref<rml::Document> LoadStorePopupForResearch(const ResearchEntry& research, const Value& options = {});
/// The speed-up parameters that `LoadStorePopupForResearch` passes before its options.
Value ResearchSpeedupParams(const ResearchEntry& research);

} // namespace GameUtils

} // namespace veldrane
