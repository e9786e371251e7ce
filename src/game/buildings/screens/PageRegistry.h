#pragma once

#include "base/Value.h"

namespace veldrane {

/// Which page each kind of building has.
namespace PageRegistry {

/// How a page opens when it is not simply pushed. It may add to the building data.
using Opener = void (*)(Value& building_data, const Value& extra_params);

struct Entry {
    std::string_view uid;
    std::string_view rml_name = {};
    /// Text keys, for a player who has no such building.
    std::string_view error_title = {};
    std::string_view error_content = {};
    Opener custom_doc = nullptr;
    /// In place of the error popup.
    void (*custom_err_doc)(const Value& extra_params) = nullptr;
    bool (*is_locked)() = nullptr;
    bool disable_during_special_events = false;
};

std::span<const Entry> All();
/// Null for a kind without one.
const Entry* Find(std::string_view uid);

} // namespace PageRegistry

namespace BuildingDocumentsVariant {

inline constexpr std::string_view hospitalRML = "build_hospital_upgrade_v2.rml";
/// The view that opens around a tapped building in place of its page; empty for none.
inline constexpr std::string_view RADIAL_MENU;

} // namespace BuildingDocumentsVariant

} // namespace veldrane
