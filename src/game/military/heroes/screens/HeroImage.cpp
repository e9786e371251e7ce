#include "game/military/heroes/screens/HeroImage.h"

#include "framework/ui/views/ImageXMLUtil.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

std::function<void()> HeroDisplayUtil::LoadHeroImage(const Ref<rml::Element>& element, const Hero& hero,
                                                     std::string_view prefix) {
    PrefabRTTOptions render;
    // A portrait row without a scene leaves only the extension: such a hero is shown by its portrait.
    if (const std::string scene = hero.text("scene"_k); !scene.empty() && !scene.starts_with(".")) {
        render.mesh = ImageXMLUtil::AddPrefabExtension(scene);
        render.useSceneNamePrefix = std::string(prefix);
        render.camera_pos_node = true;
        render.target_pos_node = true;
    }
    const ImageXMLUtil::Rendering rendering = ImageXMLUtil::SetImage(element, hero.text("portrait"_k), {}, render);
    return rendering.release ? rendering.release : [] {};
}

} // namespace veldrane
