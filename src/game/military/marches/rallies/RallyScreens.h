#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// Offers the item that unlocks one more rally place when the place the player wanted was taken. Claiming sends the
/// join again for a reserved place; the player may first buy the item, after which the place is claimed at once.
class AllianceWarCommissionPopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "alliance_war_commission_popup.rml";

private:
    void onLoad() override;
    void refresh();
    void claim();
    double owned() const;

    bool _claimed = false;
};

/// Chooses how long a rally gathers. It is given `options` (a list of {`index`, `seconds`, `locked`}), the
/// `selected` index and `onSet`, which hears the chosen index.
class RallyTimePopup final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "rally_time_popup.rml";

private:
    void onLoad() override;
    void showTimes();

    Value _selected;
};

namespace RallyScreens {

void Register();

} // namespace RallyScreens

} // namespace veldrane
