#pragma once

#include "framework/ui/documents/Subtree.h"

/// The rows and the answers that the catalogue's popups share.
namespace veldrane::ItemRows {

/// Adds a row with the icon and name of a sheet record and, on its right, a text. It has the id "row_" and the uid.
Subtree append(const Subtree& popup, std::string_view uid, std::string_view trailing);
/// One row for each entry of a map of uid to amount, or of a list of entries.
void appendContents(const Subtree& popup, const Value& contents);

/// Closes the popup, and then calls the function if there is one: on that event of the element.
void answerOn(const Subtree& popup, std::string_view id, std::string_view event, Value function);
/// The same for "cancel", "close" and the Back button.
void cancelWith(const Subtree& popup, const Value& function);

} // namespace veldrane::ItemRows
