#pragma once

#include "framework/ui/documents/UIDocument.h"

/// The "use all" bar below a list of resource items: "donate_use_all", with "use_all_big", "use_all_big_btn" and
/// "use_all_big_txt" in it. The page's `favor_type` narrows it to one resource.
namespace veldrane::DonateAllUseAllUtils {

void useAll(UIDocument& document, std::string_view buttonId);
/// Answers whether the bar shows. A page may publish `store_table_class` and `store_table_all_class`, which its
/// "store_table" then has while the bar is hidden, and while it shows.
bool updateDonateUseAllButtons(UIDocument& document, bool mayHide, bool hide = false);

} // namespace veldrane::DonateAllUseAllUtils
