#pragma once

#include "framework/ui/documents/UIDocument.h"
#include "game/items/cells/ItemCellRecord.h"

namespace veldrane {

class IDisplayable;
class LazyView;
struct UseData;

/// The buttons of item cells, and what they do. `document` is the page that lists the cell, and `data` its parameters.
namespace ItemCellHelper {

inline constexpr std::string_view kSplitSelectStore = "speedup_split_select";
inline constexpr std::string_view kSplitConfirmStore = "speedup_split_confirm";

// The classes of the buttons

std::string GetUseBtnClass(const ItemCellRecord& record, const UIDocument& document);
std::string GetGetBtnClass(const ItemCellRecord& record, const UIDocument& document);
std::string GetMiniUseBtnClass(const ItemCellRecord& record);
std::string GetMultiBuyBtnClass(const ItemCellRecord& record);
bool ShouldDisableGetBtn(const ItemCellRecord& record, const UIDocument& document);
std::optional<double> GetBlackMarketSalePrice(const MarketItem& item, const UIDocument& document);
const IDisplayable* GetBlackMarketCurrencyOwned(const MarketItem& item, const UIDocument& document);

// One use or purchase

void BuyAndUseItem(ItemCellRecord& record, UIDocument& document);
void UseItem(ItemCellRecord& record, int itemId, double useCount, UIDocument& document);
/// Without a count, the amount chosen on the cell.
void RequestUse(ItemCellRecord& record, std::optional<double> useCount, const Value& data);
void RequestUseWithOpener(ItemCellRecord& record, double useCount, int openerId, const Value& data);
void BuyItem(ItemCellRecord& record, double count = 1);
/// Frees the cell's buttons, unless its page has closed.
void OnResponse(ItemCellRecord& record, const UIDocument& document);

// Many at once

/// The use button in the item store, and the one in the item table.
void OnUse(ItemCellRecord& record, const Value& data);
void CheckUseItem(ItemCellRecord& record, UIDocument& document);
void UseAllItem(ItemCellRecord& record, int itemId, double useCount, UIDocument& document);
void UseX(ItemCellRecord& record, int itemId, std::optional<double> amount, UIDocument& document);
void UseXFromSliderValue(ItemCellRecord& record, UIDocument& document);
double GetNumberOfItemsUseable(const ItemCellRecord& record, double timeLeft);

// The cells of a timer's page that are no plain items

void OnFreeSpeedup(ItemCellRecord& record, UIDocument& document);
void OnHelp(const ItemCellRecord& record, UIDocument& document);
/// What a help of that kind asks about from the page: the building's slot, the research, or the hospital; absent for
/// any other kind.
Value GetHelpTarget(int helpType, UIDocument& document);
/// Lists the speed-ups that can be split into this item.
void ShowSpeedupSplitOptions(int returnItemId);
/// Splits this item by the option that the page was opened for.
void ConfirmSpeedupSplit(int itemId, const UIDocument& document);

/// `targetId` is "button_" and an item's uid.
void ScrollToElement(std::string_view targetId, LazyView& list);

/// The page's parameters as the data of a use, with callbacks that free the cell and close a page that is done.
UseData MakeRequestData(ItemCellRecord& record, UIDocument& document);
/// Takes the page off the navigation stack, and never another page than this one, whatever has been opened or closed
/// since.
void ClosePage(const Ref<UIDocument>& page);
/// Some items close their page as soon as their use has been handed over.
void CloseAfterUse(const ItemCellRecord& record, int itemId, UIDocument& document);

} // namespace ItemCellHelper

} // namespace veldrane
