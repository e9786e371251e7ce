#pragma once

/// The shared interface utilities under the names by which the inline handlers of documents call them
/// (`onclick="pushDocument('profile.rml')"`).
namespace veldrane::GameUtilsScripts {

void Register();

} // namespace veldrane::GameUtilsScripts
