#pragma once

#include "framework/data/Fields.h"

/// The named constants of the key/value sheets, by namespace and key. All values are texts.
namespace veldrane::SheetConstants {

std::optional<std::string> Get(Key space, Key key);
std::string Get(Key space, Key key, std::string_view fallback);
/// The fallback is for a missing constant; a text that is no number reads as 0.
double GetNumber(Key space, Key key, double fallback = 0);
int GetInteger(Key space, Key key, int fallback = 0);

/// All constants of a namespace. It does not exist() when no sheet has been loaded for it.
Fields Namespace(Key space);
/// Replaces a namespace with a map from key to text.
void SetNamespace(Key space, Value constants);

} // namespace veldrane::SheetConstants
