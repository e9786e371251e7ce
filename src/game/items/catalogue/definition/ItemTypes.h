#pragma once

#include "game/items/catalogue/FavorItem.h"

#include <set>

/// Questions about kinds of item.
namespace veldrane::ItemTypes {

using TypeSet = std::set<std::string, std::less<>>;
/// Item types by the internal name of the resource that they grant.
using TypesByResource = std::map<std::string, std::string, std::less<>>;

/// Whether an item of the type is used as a plain grant of a resource or currency.
bool IsRssUsableType(std::string_view type);
bool IsVipPointType(std::string_view type);
bool IsHeroPresetItemType(std::string_view type);
/// `types` is a list of the allowed, or of the forbidden. An empty one allows everything.
bool IsAllowedByType(const TypeSet& types, bool isAllowList, std::string_view type);
bool IsPrizeCaveCurrencyItem(const FavorItem& item);
/// The name key of the currency that the item grants, or empty.
std::string GetResourceNameKey(const FavorItem* item);

bool isDungeonUsable(std::string_view itemUid);
bool isAnyTruceType(std::string_view itemUid);
/// True for gear cores and pieces.
bool needForeground(std::string_view uid);
std::optional<int> getBattleGearTier(std::string_view uid);

TypesByResource GetResourceTypes();
TypesByResource GetResourceUseAllTypes();
std::vector<std::string> GetAllianceStoreBuffTypes();

/// True while the poison is cooling down.
bool isItemUsageLocked(const FavorItem& item);
bool IsUsableByHero(const FavorItem& item);
bool IsUsableByBeast(const FavorItem& item);
bool IsUsable(const FavorItem& item);

} // namespace veldrane::ItemTypes
