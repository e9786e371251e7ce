#pragma once

/// This deployment's settings of the beast skill scene.
namespace veldrane::BeastSceneOverlayVariant {

/// Each skill node is drawn as a document topic over a hidden press target, and the tree's header moves down by
/// BEAST_CELL_HEIGHT.
inline constexpr bool showBeastCell() {
    return true;
}
inline constexpr double BEAST_CELL_HEIGHT = 145;
/// The header's offset without the beast cell.
inline constexpr double HEADER_OFFSET_WITHOUT_CELL = 40;
/// Kept for the scene's documents.
inline constexpr double SKILL_TREE_OPACITY = 0;

} // namespace veldrane::BeastSceneOverlayVariant
