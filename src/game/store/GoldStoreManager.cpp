#include "game/store/GoldStoreManager.h"

#include "platform/device/Digest.h"

namespace veldrane {

std::string GoldStoreManager::getImpressionUid(std::int64_t fpId) const {
    return _visit + "." + std::to_string(fpId);
}

void GoldStoreManager::beginVisit() {
    _visit = platform::makeUuid();
    _seen.clear();
}

} // namespace veldrane
