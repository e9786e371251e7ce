/*
 * Wires the loading screens into the game: it installs the hook that reports whether one is open,
 * registers the view and the document they use, and then hands over the configurations. The
 * default view named in the table is the one registered here.
 */
#include "game/app/loading/LoadingScreenConfigs.h"

#include "framework/render/RenderHooks.h"
#include "framework/ui/views/MVCView.h"
#include "game/app/loading/LoadingScreen.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/app/loading/LoadingScreenView.h"

namespace veldrane::LoadingScreenConfigs {
namespace {

/// Keeps a slow prefab load from being reported while a loading screen covers it.
struct ScreenHooks final : LoadingScreenHooks {
    bool isShowing() const override { return LoadingScreen::IsShowing(); }
};

} // namespace

void Install() {
    Runtime::install<LoadingScreenHooks, ScreenHooks>();
    MVCView::Register<LoadingScreenView>(LoadingScreenView::kDefaultView);
    LoadingScreenGeneral::Register();
    // This screen stays up for at least 0.5 seconds and closes by itself at 10. It names no
    // `view_model`, so it uses the default view below.
    LoadingScreen::SetConfig({
        .CONFIGS = {{"CITY_TO_WORLD",
                     {.key = "city_to_world",
                      .prefab = "loading_city_to_world.qdpf",
                      .driven_key = "intro",
                      .min_time = 0.5,
                      .max_time = 10,
                      .loop_key = "loop",
                      .end_key = "outro"}}},
        .DEFAULT_VIEW = std::string(LoadingScreenView::kDefaultView),
    });
}

} // namespace veldrane::LoadingScreenConfigs
