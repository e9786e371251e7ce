#pragma once

#include "base/Printf.h"

/// What becomes of errors and warnings once the game has taken over from the start-up.
namespace veldrane::ErrorHandler {

using Handler = std::function<void(const std::string& traceback, std::string_view metricId)>;

/// While set, as it is at first, the application ends after an error's alert.
void SetForceLuaCrash(bool force);
void ShowSimpleErrorAlert(std::string_view text);
template <class First, class... Rest>
void ShowSimpleErrorAlert(std::string_view format, const First& first, const Rest&... rest) {
    ShowSimpleErrorAlert(formatText(format, first, rest...));
}

bool zrApplicationErrorHandler(const std::string& message);
bool zrApplicationWarningHandler(const std::string& message);

void submission_error_handler(const std::string& traceback, std::string_view metricId);
void nonsubmission_error_handler(const std::string& traceback, std::string_view metricId);
/// Whichever of the two suits this build.
Handler getErrorHandler();

void InstallNoisytypes();
/// For a value of the wrong kind that the caller can do without. Until `InstallNoisytypes` it is only logged, as a
/// warning.
void ReportNoisyType(const std::string& message);

} // namespace veldrane::ErrorHandler
