#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class LazyView;

/// "promo_see_all_popup.rml": everything that a sale (`fp_id`) holds, in a list that draws only the rows in view, and
/// the sale's buy button unless `hide_buy_button` is set.
class SaleContentsPopup final : public DocumentController {
    void onLoad() override;

    Ref<LazyView> _contents;
};

} // namespace veldrane
