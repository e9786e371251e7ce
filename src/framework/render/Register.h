#pragma once

namespace veldrane::Rendering {

/// Names the prefab cache, the top bar of scene pages and the flying-object view.
void Register();

} // namespace veldrane::Rendering
