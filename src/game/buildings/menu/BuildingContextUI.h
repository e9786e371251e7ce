#pragma once

#include "game/buildings/menu/ContextGroupUI.h"
#include "game/buildings/screens/BuildingUiUtils.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class CityBuildingViewModel;
class ContextGroup;
class RenderBuilding;
class SyncedBuilding;
class ViewModel;

/// What the context menu of a building shows.
struct BuildingMenu {
    struct Work {
        std::string action_image;
        double start_time = 0;
        double end_time = 0;
        bool has_free_speedup = false;
        std::vector<BuildingUiUtils::HeroViewModel> heroes;
    };
    struct Header {
        int level = 0;
        std::string name;
        std::function<void()> callback;
        std::optional<Work> current_action;
    };
    struct Button {
        std::string_view action_uid;
        std::string action_image;
        std::string_view action_image_v2;
        /// A text or a text key.
        std::string action_string;
        std::string_view action_background;
        std::function<void()> callback;
        bool action_has_free_speedup = false;
        /// The one that is animated.
        bool action_active = false;
    };
    /// One place for each entry of the group, empty where the entry offers nothing at present.
    using Buttons = std::vector<std::optional<Button>>;

    Header building_info;
    Buttons actions;
};

/// The context menu of one building. It opens once: make a new one for each opening.
class BuildingContextUI final : public IContextUI {
public:
    /// Nothing for an empty slot, or a kind without a menu.
    static std::optional<BuildingMenu> GetViewModel(const Ref<SyncedBuilding>& building);
    static BuildingMenu BuildViewModel(const Ref<CityBuildingViewModel>& model, const ContextGroup& group);
    static void UpdateButtonAnimationState(BuildingMenu::Buttons& buttons);
    /// Takes a free speed-up, or else asks for help, without showing the menu. Returns whether it did either.
    static bool CheckAndInvokeActionCallback(const BuildingMenu::Buttons& buttons);

    explicit BuildingContextUI(Ref<RenderBuilding> renderBuilding);

    /// The slot; nothing once the menu has closed.
    std::optional<int> getId() const override;
    bool onOpen() override;
    void onUpdate() override { updateView(); }
    bool onClose() override;

private:
    void loadView();
    void updateView();
    bool _hasValidView() const;

    Ref<RenderBuilding> _renderBuilding;
    Ref<ViewModel> _view;
    Ref<SyncedBuilding> _cityBuilding;
};

} // namespace veldrane
