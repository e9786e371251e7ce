#pragma once

#include "framework/data/StaticData.h"
#include "framework/ui/views/View.h"

namespace veldrane {

/// The view "city_scene_icon", which every icon over the city includes so that it can share its place with others.
/// The icon's document links "game_city_scene_icon.rcss", and changes its own classes only one at a time.
class CitySceneIconView final : public View {
public:
    static constexpr std::string_view kViewName = "city_scene_icon";

    static ViewDeclaration Elements() { return {}; }

    /// Enters the icon under that name until the view unbinds.
    void initCityIcon(std::string name);
    void showCityIcon() { setOwnVisibility(true); }
    void hideCityIcon() { setOwnVisibility(false); }

    const std::string& city_icon_name() const { return _name; }
    void set_manager_icon_hidden(bool hidden);
    bool isVisible() const;

private:
    void onBind() override;
    void onUnbind() override;
    void setOwnVisibility(bool visible);
    void applyClasses();

    std::string _name;
    bool _hiddenByItself = false;
    bool _hiddenByManager = false;
};

/// Says which icons share a place on the screen, here called a slot, and shows only the most important one in each.
class CitySceneIcon final : public StaticRecord<CitySceneIcon> {
public:
    struct Entry {
        std::string icon_name;
        /// The lowest comes first.
        double priority = 0;
    };
    using Group = std::vector<Entry>;

    /// Belongs to every slot, and outranks all other icons.
    static constexpr std::string_view TUTORIAL_NAME = "TutorialCitySceneIcon";

    static void Refresh();
    static std::map<std::string, Group> GetSortedGroups();
    static void ShowTopIcon(const Group& group);
    static void AddIcon(CitySceneIconView& view);
    static void RemoveIcon(const CitySceneIconView& view);
    /// For an icon's document that has no view of its own: at its load and its unload.
    static void AddLegacyDoc(const Ref<rml::Document>& document, std::string name);
    static void RemoveLegacyDoc(const rml::Document& document);

    std::string icon_name() const { return text("icon_name"_k); }
    std::optional<std::string> slot_name() const { return nonEmptyText("slot_name"_k); }
    double priority() const { return number("priority"_k); }
};

} // namespace veldrane
