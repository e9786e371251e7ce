#pragma once

#include "framework/ui/widgets/Toasts.h"

namespace veldrane {

/// This deployment's rules for toasts.
class ToastsVariant final : public ToastRules {
public:
    /// Whether the server, and not the march code, tells of the results of marches.
    static constexpr bool REPORT_TOASTS_FROM_SERVER = false;
    /// Whether tapping a building's toast leads to the building.
    static constexpr bool USE_GOTO = false;

    bool should_ignore_toast(const Toast& toast) const override;
    bool shouldSuppressToasts() const override;
    bool ShouldSnooze() const override { return false; }
    void applyPreSubstitutionSpecialHandling(Toast& toast) const override;
    void applyPostSubstitutionSpecialHandling(Toast& toast) const override;
    std::optional<Markup> getItemDenom(std::string_view itemUid, std::string_view fallbackImage) const override;
};

} // namespace veldrane
