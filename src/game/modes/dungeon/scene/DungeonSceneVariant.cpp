/*
 * Builds the starting look of the layered bars. Each init function fills a BarLook with its
 * colours, layers() turns that into a table keyed by role, and layer() makes each entry.
 * LayeredBarInit picks the init function by bar id, and every call builds a new table.
 */
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"

namespace veldrane::DungeonSceneVariant {
namespace {

struct BarLook {
    std::string_view tint;
    std::string_view value;
    std::string_view change;
    std::string_view background;
    std::string_view icon;
    bool flashStartsEmpty;
};

// Properties go under a nested "property" key, while the fields of extra sit beside the id.
// Properties that are not a table leave that key out.
Value layer(std::string_view id, Value properties = {}, Value extra = {}) {
    Value entry{{"id", std::string(id)}};
    if (properties.isTable())
        entry.set("property"_k, properties);
    for (const auto& [name, value] : extra.fields())
        entry.set(Key(name), value);
    return entry;
}

Value layers(const BarLook& look) {
    const auto text = [](std::string_view value) { return std::string(value); };
    Value init;
    init.set("change_flash_overlay"_k, layer("layer_1", look.flashStartsEmpty ? Value{{"width", "0%"}} : Value()));
    init.set("value_gradient"_k, layer("layer_2", Value{{"background-color", text(look.tint)}}));
    init.set("value"_k, layer("layer_3", Value{{"background-color", text(look.value)}}));
    init.set("change_animation"_k,
             layer("layer_4", Value{{"background-color", text(look.change)}, {"opacity", "0.6"}}));
    init.set("background"_k, layer("layer_5", Value{{"background-color", text(look.background)}}));
    // The ending shares the fill's colour, so the two must change together.
    init.set("ending"_k, layer("ending", Value{{"background-color", text(look.value)}}));
    // An empty icon name leaves the role out instead of adding an entry with a blank source.
    if (!look.icon.empty())
        init.set("icon"_k, layer("progress_icon", {}, Value{{"src", text(look.icon)}}));
    init.set("title"_k, layer("progress_title", {}, Value{{"text", ""}}));
    init.set("ratio"_k, layer("progress_ratio", {}, Value{{"text", ""}}));
    return init;
}

} // namespace

Value init_player_health_bar() {
    // The first, second and fourth colours repeat the full-health step of
    // color_change_player_health_bar; keep both in step.
    return layers({"#14cb5e", "#5cea95", "#f8685e", "#5cea951A", "repair_icon.png", false});
}

Value init_player_mana_bar() {
    return layers({"#fe8500", "#ffac52", "#ffac52", "#ffac521A", "rocket_icon.png", false});
}

Value init_monster_health_bar() {
    return layers({"#14cb5e", "#5cea95", "#f8685e", "#1d1d1dE6", "", true});
}

Value LayeredBarInit(std::string_view barId) {
    if (barId == "player_health_bar")
        return init_player_health_bar();
    if (barId == "player_mana_bar")
        return init_player_mana_bar();
    if (barId == "monster_health_bar")
        return init_monster_health_bar();
    return {};
}

} // namespace veldrane::DungeonSceneVariant
