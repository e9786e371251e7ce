#pragma once

namespace veldrane::Diagnostics {

/// Plugs in `DiagnosticsHooks`, and from then on passes critical log lines to the crash service.
void Install();
/// Names the developer's documents.
void Register();
/// Takes over the error handling and starts the meters. It needs the content, and comes before the first scene.
void Start();

} // namespace veldrane::Diagnostics
