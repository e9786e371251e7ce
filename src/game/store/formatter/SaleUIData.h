#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/core/tasks/Task.h"
#include "platform/app/ZRTimer.h"

#include <optional>
#include <string>

namespace veldrane {

class CountDownTimer;
class EmpireInAppSale;

/// What one sale cell shows, and what runs for it: its layout task, timers and notification observers live here, so
/// that they go with the cell. Formatting the cell again replaces them; clearing it releases them.
class SaleUIData final : public Object {
public:
    Ref<EmpireInAppSale> sale;
    double favor = 0;
    int store_id = 0;
    std::optional<int> slash_store_id;
    std::optional<double> slash_price_multiplier;
    /// The sale's view id followed by its dynamic elements: equal for sales that look alike.
    std::string view_id;
    /// Entries of `uid` and `amount`.
    Value contents;
    std::string price;
    std::int64_t fp_id = 0;
    double bonus_amount = 0;
    bool see_all = false;
    double expires = 0;
    bool new_user_sale = false;
    double gold_value = 0;
    double raw_gold_value = 0;
    std::string highlight_contents;
    bool debug = false;
    bool no_confirmation = false;
    std::optional<std::string> view_rml;
    /// Absent for a sale that the list document draws with its own markup, or that has nothing to show.
    std::optional<std::string> template_id;
    bool hide_info = false;
    /// The list position, from 1.
    int ui_index = 0;

    ScopedTask scheduler;
    ScopedTimer remain_timer;
    ScopedTimer refresh_claim_btn_timer;
    ScopedTimer refresh_sale_timer;
    /// Countdowns close themselves at zero and with their document.
    Ref<CountDownTimer> daily_loging_countdown_timer;
    Ref<CountDownTimer> meta_reward_countdown_timer;
    Connection on_product_loaded;
    Connection on_sale_redeem;

    /// What list markup reads of the record.
    Value getField(Key key) const override;
};

} // namespace veldrane
