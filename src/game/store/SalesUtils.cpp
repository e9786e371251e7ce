#include "game/store/SalesUtils.h"

#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"

#include <optional>

namespace veldrane::SalesUtils {

namespace {

struct State {
    std::optional<bool> itemPopup;
};

} // namespace

bool IsItemPopupFeatureActive(bool refresh) {
    std::optional<bool>& known = Runtime::get<State>().itemPopup;
    if (refresh || !known)
        known = GameFeatureProvince::isActive("SalesItemPopupFeature");
    return *known;
}

} // namespace veldrane::SalesUtils
