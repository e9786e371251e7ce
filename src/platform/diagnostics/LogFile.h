#pragma once

#include <string>

/// The client's log kept in a file of the data directory, beside what goes to the console, so that a player's
/// run can be read after it has ended.
namespace veldrane::platform::LogFile {

/// The file's name in the data directory; the one before it, once the file grew past its limit, ends in ".old".
inline constexpr const char* kName = "client.log";

/// Appends every line of information and above to the file from now on, for the rest of the process; a file that
/// is past its limit becomes the old one first. False, after saying why on the console, when it cannot be opened.
bool Open(const std::string& dataDirectory);
/// Stops writing and closes the file.
void Close();

} // namespace veldrane::platform::LogFile
