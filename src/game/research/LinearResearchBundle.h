#pragma once

#include "game/items/BaseBundle.h"

namespace veldrane {

/// The content of a bundle item that grants linear research levels.
class LinearResearchBundle final : public StaticRecord<LinearResearchBundle, BaseBundle> {
public:
    static constexpr std::string_view OPERATION_ADD = "ADD";
    static constexpr std::string_view OPERATION_SET = "SET";

    /// The one grant, when the contents are one such bundle with one grant; one that does not exist() otherwise.
    static Fields GetSingleLinearResearchData(const CountMap& contents);

    /// Only while no research runs.
    bool isUsable() const override;
    Details getFormattedDetails(const SourceContext* source_context) const override;

private:
    bool numbersItsLevels() const override { return false; }
};

} // namespace veldrane
