#pragma once

#include "base/Markup.h"

namespace veldrane {

class IDisplayable;
class StaticData;

/// The markup of this deployment's requirement rows.
namespace BuildDetailTableViewCellVariant {

constexpr std::string_view markImage(bool passed) {
    return passed ? "mark_check.png" : "mark_x.png";
}

/// A row that asks for an amount. Its texts are finished.
struct CountedCell {
    std::string uid;
    std::string image;
    std::string name;
    std::string have;
    std::string need;
    bool did_pass = false;
    /// The button takes the place of the mark.
    bool showsButton = false;
    /// An inline handler; may be empty.
    std::string action;
};

/// A building and a research have the same row, and so have a resource and a currency.
Markup getBuildingCellFormat(bool did_pass, std::string_view icon, std::string_view text, std::string_view uid);
Markup getResearchCellFormat(bool did_pass, std::string_view icon, std::string_view text, std::string_view uid);
Markup getPiCellFormat(const CountedCell& cell, int itemId, std::string_view buttonStyle, bool showsCross);
Markup getResourceCellFormat(const CountedCell& cell);
Markup getCurrencyCellFormat(const CountedCell& cell);

/// The store page that sells what a requirement of that type lacks; nothing for an empty type.
std::optional<std::string> getPiCellPageId(bool isResearch, std::string_view type, const StaticData& item);

constexpr bool hideGetMoreButton(const IDisplayable*) {
    return false;
}

} // namespace BuildDetailTableViewCellVariant

} // namespace veldrane
