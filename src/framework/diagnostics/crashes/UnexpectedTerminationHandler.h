#pragma once

/// Notices runs that were killed while active, by a file that exists only while the application is.
namespace veldrane::UnexpectedTerminationHandler {

/// Reports the previous run if it ended so and left no crash report, and watches this one.
void Initialize();

} // namespace veldrane::UnexpectedTerminationHandler
