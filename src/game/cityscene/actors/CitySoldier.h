#pragma once

#include "game/cityscene/actors/PathWalker.h"

namespace veldrane {

/// One of the player's soldiers and an enemy, who duel at some point of a path.
class CitySoldier final : public PathWalker {
public:
    explicit CitySoldier(const Ref<const scenegraph::Path>& path);

    /// Puts a new pair in place of the old one.
    void refresh();
    /// An animation that is named plays from that frame.
    void setTopVisible(bool visible, std::string_view animation = {}, int startFrame = 0);
    void setBotVisible(bool visible, std::string_view animation = {}, int startFrame = 0);
    /// One dies and the other cheers.
    void kill(bool killEnemy);
    void fight();
    void setColors(const ColorB& friendly, const ColorB& enemy);
    void unload() override;

    bool mineOnTop() const { return _mineOnTop; }
    const Ref<DressedFigure>& topSoldier() const { return _top; }
    const Ref<DressedFigure>& botSoldier() const { return _bot; }

private:
    Ref<DressedFigure> addSoldier(std::string_view fightFile);
    void unloadNodes();
    void updateColors() override;
    double depthAt(double y) const override;

    Ref<DressedFigure> _top, _bot;
    ColorB _topColor, _botColor;
    bool _mineOnTop = false;
    bool _isDead = false;
};

} // namespace veldrane
