#pragma once

#include "base/Ref.h"
#include "platform/app/ZRTimer.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace veldrane {

class DungeonScene;
class ExplorerCombatant;
class LayeredProgressBarView;
class Pulse;

namespace rml {
class Document;
class Element;
} // namespace rml

/// The hero's health and mana bars and the monster's health bar: their animated fill, colours and the glow and pulse
/// that warn of a low value.
class DungeonStateBars {
public:
    explicit DungeonStateBars(DungeonScene& scene);

    /// Documents register the layered bars that they hold.
    void registerStateBar(std::string_view barId, std::shared_ptr<LayeredProgressBarView> bar);
    static Ref<rml::Element> GetStateBar(const Ref<rml::Document>& document, std::string_view barId);
    static void UpdateHPBarColor(const Ref<rml::Element>& bar, double fraction);
    void initializeHeroDisplay();
    void updateHeroHealthBar(bool skipAnimation = false);
    void updateHeroManaBar(bool skipAnimation = false);
    void updateMonsterHealthBar(bool skipAnimation = false);
    void cancelStateBarAnimations();
    void showStatsBarEffect();
    /// The scene ends: the bars go with their documents.
    void clear() { _stateBars.clear(); }

private:
    struct StateBar {
        Weak<rml::Document> document;
        double shown = 0;
        double target = 0;
        double maximum = 0;
        double step = 0;
        std::string glowId;
        std::string activeGlow;
        std::shared_ptr<LayeredProgressBarView> layered;
        Ref<Pulse> pulse;
        ScopedTimer timer;
    };
    void updateStateBar(const Ref<rml::Document>& document, const ExplorerCombatant* combatant,
                        const std::string& barId, double stat, double maxStat, bool skipAnimation,
                        std::string_view glowId);
    void animateStateBar(const std::string& barId);
    void setStateBarProgress(const std::string& barId, double points, double previous);
    void updateStatBarGlow(const std::string& barId, double fraction);

    DungeonScene& _scene;
    std::map<std::string, std::unique_ptr<StateBar>, std::less<>> _stateBars;
    double _lowValueThreshold = 0.3;
};

} // namespace veldrane
