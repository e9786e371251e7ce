#pragma once

#include "base/Value.h"

/// Ways for a test to play the server and the sheets. All take effect at once, and need a TestClient.
namespace veldrane {

/// `syncRecord("building", "1.3", {{"level", 2}})`. An unknown class key fails the test.
void syncRecord(std::string_view serverKey, std::string_view key, const Value& fields);
void deleteRecord(std::string_view serverKey, std::string_view key);
/// One answer's worth of deltas: `syncRecords(R"({"city": {"1": {"name": "Ash"}}, "hero": {"7": false}})")`.
void syncRecords(std::string_view deltasJson);

/// Replaces a sheet: `defineSheet("Unit", R"([{"id": 1, "uid": "unit_spear"}])")`.
void defineSheet(std::string_view className, std::string_view sheetJson);
/// Adds one row to a sheet, or lays its fields over the row that has its uid (or, without one, its id).
void defineRow(std::string_view className, const Value& row);
/// Holds until that namespace's sheet is loaded again.
void setConstant(std::string_view space, std::string_view key, std::string_view text);

/// The fields of a finished crafted piece in a slot of the bag: no stars, enchantment, gems or wearer, and it lasts.
/// Lay other fields over it with `set`.
Value craftedPiece(int slot, int itemId, int quality);

/// Switches a feature on or off for everyone.
void setFeature(std::string_view feature, bool on = true);

} // namespace veldrane
