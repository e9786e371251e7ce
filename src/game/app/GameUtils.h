#pragma once

#include "framework/scene/navigation/DocumentStack.h"

namespace veldrane {

/// Pushes the list of items for a purpose: `title`, `favor_type` (one type or a list) and whatever else it reads.
inline Ref<rml::Document> loadStorePopup(Value params) {
    return pushDocument("favor_tableview_popup.rml", std::move(params));
}

namespace GameUtils {

constexpr std::string_view GetItemStore() {
    return "item_store2.rml";
}

} // namespace GameUtils

} // namespace veldrane
