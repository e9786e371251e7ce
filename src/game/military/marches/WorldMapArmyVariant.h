#pragma once

namespace veldrane {

/// Which trader the market's level calls for: 1 for the small one, 2 for the great one.
int getAnimIndexForMarketLevel();

} // namespace veldrane
