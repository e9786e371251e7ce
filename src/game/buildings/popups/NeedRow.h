#pragma once

#include <string>

namespace veldrane {

class Subtree;

/// One line of a popup's list of what something takes.
struct NeedRow {
    /// For an item or a currency.
    static NeedRow OfAmount(std::string_view uid, double need, double have);

    std::string image;
    /// Finished texts.
    std::string name;
    std::string amount;
    bool met = false;

    /// To the element "needs".
    void appendTo(const Subtree& popup) const;
};

} // namespace veldrane
