#pragma once

#include "base/Value.h"

/// Sheets that are one map from key to value, and become one namespace of SheetConstants.
namespace veldrane::KeyValueSheetModel {

/// Without a namespace, "SetBonusSheetConstants" fills "SETBONUS".
void Subclass(std::string_view className, std::string_view constantsNamespace = {});

/// Fills the namespace from a decoded sheet. Numbers become texts, and booleans "TRUE" or "FALSE".
void Load(std::string_view className, Key constantsNamespace, const Value& sheet);

} // namespace veldrane::KeyValueSheetModel
