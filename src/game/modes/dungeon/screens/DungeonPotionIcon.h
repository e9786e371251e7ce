#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <string>

namespace veldrane {

class DungeonScene;
class FavorItem;
namespace rml {
class Element;
}

/// The HUD button of one dungeon potion: how many the hero carries, a glow while there is one, a drink on a tap, and
/// the potion store when there is none.
class DungeonPotionIcon final : public Object {
public:
    /// The image pattern holds "{}" where the state word ("icon" or "glow") goes.
    DungeonPotionIcon(Ref<rml::Element> element, Weak<DungeonScene> scene, std::string_view itemUid,
                      std::string imageBase, std::string onclick);

    void start();
    void stop();
    void onClicked();

private:
    void update();

    Ref<rml::Element> element;
    Weak<DungeonScene> scene;
    const FavorItem* potion_data = nullptr;
    std::string image_base;
    std::string onclick_func_str;
    int updated_count = 0;
    Connection _heroListener;
    Connection _consumableListener;
};

} // namespace veldrane
