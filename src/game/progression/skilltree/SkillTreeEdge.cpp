/*
 * Tracks whether one line is lit and passes each switch on to the owner node, which holds the
 * pieces to show or hide.
 */
#include "game/progression/skilltree/SkillTreeEdge.h"

#include <fmt/core.h>

namespace veldrane {

std::string SkillTreeEdge::GetTagFor(int row1, int col1, std::optional<int> row2, std::optional<int> col2) {
    return fmt::format("{}-{}-{}-{}", row1, col1, row2.value_or(0), col2.value_or(0));
}

SkillTreeEdge::SkillTreeEdge(Ref<SkillTreeNodeBase> owner, SkillTreeNodeBase::EDGES kind, std::string tag,
                             Ref<SkillTreeNodeBase> far_end)
    : node_base_ref(std::move(owner)), dest_node_base_ref(std::move(far_end)), tag(std::move(tag)), edge_enum(kind) {
    toggle();
}

void SkillTreeEdge::toggle() {
    node_base_ref->toggleEdge(edge_enum);
}

void SkillTreeEdge::highlight() {
    // Paths can share a line, so a lit one is left as it is.
    if (is_highlighted)
        return;
    node_base_ref->highlightEdge(edge_enum);
    is_highlighted = true;
}

void SkillTreeEdge::dehighlight() {
    if (!is_highlighted)
        return;
    // Here true means off: the owner shows the unlit piece again.
    node_base_ref->highlightEdge(edge_enum, true);
    is_highlighted = false;
}

} // namespace veldrane
