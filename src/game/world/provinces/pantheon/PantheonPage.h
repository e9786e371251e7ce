#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <string_view>

namespace veldrane {

class PantheonToggle;

/// The pantheon's page: its blessings by category, each row in the state that says what its button does, and the
/// requests that call a blessing on or release it.
class PantheonPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "build_pantheon_upgrade.rml";

    /// The state of a toggle's row, one of `PantheonUtils`' row states.
    static std::string_view RowState(const PantheonToggle& toggle);

private:
    void onLoad() override;
    void list();
    void refresh();
    void refreshRow(const PantheonToggle& toggle);
    void press(const PantheonToggle& toggle);
};

} // namespace veldrane
