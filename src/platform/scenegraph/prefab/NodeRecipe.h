#pragma once

#include "base/Ref.h"

#include <functional>

namespace veldrane::scenegraph {

class AssetData;
class Node;

/// Makes a new copy of one node of a prefab, with those below it.
using NodeRecipe = std::function<Ref<Node>()>;

/// Checks the whole description now, so that following the recipe cannot fail.
NodeRecipe readNodeRecipe(const AssetData& data);

} // namespace veldrane::scenegraph
