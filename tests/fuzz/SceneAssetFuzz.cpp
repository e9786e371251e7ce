/*
 * Hands each input to seven asset parsers in turn and drops whatever they return.
 */
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/mesh/Mesh.h"
#include "platform/scenegraph/particles/ParticleEffect.h"
#include "platform/scenegraph/prefab/PrefabPrototype.h"

#include <cstdint>

using namespace veldrane::scenegraph;

namespace {

// Catching per type lets the parsers after one that rejects the input still see it; another
// exception escapes and ends the run.
template <class Asset> void parse(std::string_view text) {
    try {
        Asset::Parse(text);
    } catch (const AssetError&) {
    }
}

} // namespace

/// An AssetError is the only way in which a file may fail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Borrows the fuzzer's bytes, which need not end in a NUL, so a parser must stop at the view's
    // size.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    parse<FrameAnimation>(text);
    parse<CompositeDescription>(text);
    parse<MapDescription>(text);
    parse<ParticleEffect>(text);
    parse<Mesh>(text);
    parse<SkeletalClip>(text);
    parse<PrefabPrototype>(text);
    return 0;
}
