#pragma once

#include "base/Value.h"
#include "platform/device/NativeCrashHandler.h"

/// The named values that travel with every crash report, and the ways to ask for a report.
namespace veldrane::CrashHandler {

void appendCrashLog(std::string_view text);
[[noreturn]] void forceCrash(std::string_view reason, platform::CrashKind kind = platform::CrashKind::Abort);
void writeDump();
void sendCrashReports(std::string_view endpoint, std::string_view message);

/// The live table.
Value getLuaCrashData();
/// An absent or false value is stored as the empty text.
void setCrashData(std::string_view key, const Value& value);
void setGameSha(std::string_view revision);
void setUserId(const Value& userId);
void setEnvironment(std::string_view environment);

/// Opens that user's issues on the page that the setting `crash_issues_url` names.
void OpenSentry(const Value& userId);

} // namespace veldrane::CrashHandler
