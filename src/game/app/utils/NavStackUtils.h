#pragma once

/// The two ways out of a page that also stop the particle effects of the interface first, so that only those that the
/// uncovered page starts again go on.
namespace veldrane {

void popDocumentAndKillFX();
void closeNavStackAndKillFX();

} // namespace veldrane
