#pragma once

#include "base/Ref.h"

#include <string_view>
#include <vector>

namespace veldrane {

class DungeonScene;
struct DungeonCombatText;

namespace rml {
class Document;
} // namespace rml

/// The texts that float up over the fight as damage and healing land.
class DungeonCombatTexts {
public:
    explicit DungeonCombatTexts(DungeonScene& scene) : _scene(scene) {}

    void showCombatText(const DungeonCombatText& texts, std::string_view targetType, std::string_view textType);
    void clearCombatText();
    void pullToFront() const;

private:
    DungeonScene& _scene;
    std::vector<Ref<rml::Document>> combatTextList;
};

} // namespace veldrane
