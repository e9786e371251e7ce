#pragma once

#include "game/progression/skilltree/SkillTreeNode.h"

namespace veldrane {

/// One line of a skill tree, drawn by a line piece of the node at its upper end (of the centre node for a line within a
/// row). It is unlit when made.
class SkillTreeEdge final : public Object {
public:
    /// The four numbers joined by "-", owner first; a missing far row or column counts as 0.
    static std::string GetTagFor(int row1, int col1, std::optional<int> row2 = {}, std::optional<int> col2 = {});

    SkillTreeEdge(Ref<SkillTreeNodeBase> owner, SkillTreeNodeBase::EDGES kind, std::string tag,
                  Ref<SkillTreeNodeBase> far_end);

    /// Shows the unlit line.
    void toggle();
    void highlight();
    void dehighlight();

    Ref<SkillTreeNodeBase> node_base_ref;
    Ref<SkillTreeNodeBase> dest_node_base_ref;
    std::string tag;
    SkillTreeNodeBase::EDGES edge_enum;
    bool is_highlighted = false;
};

} // namespace veldrane
