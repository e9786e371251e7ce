#pragma once

#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/UseData.h"

namespace veldrane {

class Hero;

/// Which hero an item is used on.
namespace ChooseHeroFavorItemUtil {

Ref<Hero> GetHeroFromDataContext(const UseData& data);
/// Empty after a refusal, or once the hero selection has opened, which writes its choice to the context and retries.
Ref<Hero> ValidateItemAndData(const FavorItem& item, double useCount, const UseData& data, std::function<void()> retry);
/// The uids of the hero definitions that the item is limited to; none when it fits all.
std::vector<std::string> HeroKindsOf(const FavorItem& item);

} // namespace ChooseHeroFavorItemUtil
} // namespace veldrane
