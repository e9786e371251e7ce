#pragma once

#include "framework/render/tree/BasicRenderable.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeProgressionPage.h"

namespace veldrane {

class SpriteRenderable;

struct NodeAddonProps {
    Ref<NodePageViewModel> page_view_model;
    /// By source node uid: the level that the source must reach, or 0 for the source itself at level 1.
    NodeDependencies dependencies;
    /// Whether it shows from the start.
    bool visible = true;
};

/// The base of the dots and links between the nodes of a page: it is lit when the levels of the nodes it depends on
/// meet one of its alternatives, and switches its sprite between the enabled and the disabled look.
class NodeAddon : public BasicRenderableProxy {
public:
    struct Style {
        std::string texture;
    };
    struct Styles {
        Style enabled;
        Style disabled;
    };
    /// By source node uid: what reaching its level asks of each node.
    using Alternatives = std::map<std::string, NodeRequirements, std::less<>>;

    explicit NodeAddon(NodeAddonProps addon, Children children = {});

    /// Whether every node of at least one alternative has reached its level.
    bool shouldEnable() const;
    /// Shows the view with the texture that fits, unless the add-on is neither visible nor shown.
    void checkDependencies();
    void show();
    void hide();
    void cleanup() override;

    /// The uids of every node that some alternative names.
    std::vector<std::string> dependencyUids() const;

    Ref<NodePageViewModel> page_view_model;
    Alternatives dependencies;
    bool visible;
    /// Set by the kind: the sprite that draws it.
    Ref<SpriteRenderable> view;
    Styles styles;

protected:
    /// From now until the cleanup, redraws the add-on whenever a node that it depends on changes.
    void watchDependencies();

private:
    NodeUpdateCallback _onNodeChange;
};

} // namespace veldrane
