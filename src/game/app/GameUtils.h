#pragma once

#include "base/math/Color.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/app/utils/GameUtilsVariant.h"

namespace veldrane {

/// Pushes the list of items for a purpose: `title`, `favor_type` (one type or a list) and whatever else it reads.
inline Ref<rml::Document> loadStorePopup(Value params) {
    return pushDocument("favor_tableview_popup.rml", std::move(params));
}

namespace GameUtils {

/// Reads "red, green, blue, alpha", each a whole number up to 255.
std::optional<ColorB> LoadStringToColorB(std::string_view text);

/// The lowest document of that name on the navigation scene's stack, if any.
inline Ref<rml::Document> getDocumentInStack(std::string_view name) {
    const Ref<UINavScene> stack = UINavScene::GetInstance();
    return stack ? stack->getDocumentInStack(name) : nullptr;
}

inline bool isDocumentInStack(std::string_view name) {
    return bool(getDocumentInStack(name));
}

/// The printable ASCII characters of a text.
inline std::string safeString(std::string_view text) {
    std::string safe(text);
    std::erase_if(safe, [](char c) { return c < ' ' || c > '~'; });
    return safe;
}

constexpr std::string_view GetItemStore() {
    return GameUtilsVariant::STORE_VIEW;
}

/// In full up to the sheets' "CURRENCY_ABBREVIATION_LEVEL" (1,000,000 without one), abbreviated above it. A level that
/// is no number leaves the formatter's own threshold.
std::string FormatCurrency(double amount);

} // namespace GameUtils

} // namespace veldrane
