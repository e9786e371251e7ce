#pragma once

#include "base/Ref.h"

#include <memory>
#include <string_view>
#include <vector>

namespace veldrane::rml {

class RuleSet;

/// An unchanging list of style rules and keyframes.
class StyleSheet final : public Object {
public:
    using Parts = std::vector<std::shared_ptr<const RuleSet>>;

    explicit StyleSheet(Parts parts = {}) : _parts(std::move(parts)) {}

    /// Whatever is malformed is logged under `fileName` and skipped.
    static Ref<const StyleSheet> FromText(std::string_view text, std::string_view fileName = "style",
                                          int firstLine = 1);

    /// This sheet's rules followed by the other's, which win where both are equally specific.
    Ref<const StyleSheet> CombineStyleSheet(const StyleSheet& later) const;
    /// Whether the other sheet has been combined into this one.
    bool Includes(const StyleSheet& other) const;

    const Parts& parts() const { return _parts; }

private:
    Parts _parts;
};

} // namespace veldrane::rml
