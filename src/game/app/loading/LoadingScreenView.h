#pragma once

#include "framework/ui/views/View.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

class PrefabRTTScene;
namespace scenegraph {
class PrefabComponent;
}

/// The base of every loading screen's view. It shows the configuration's prefab, plays the intro once the prefab has
/// loaded, then loops; `animateAndClose` plays the end and then calls its function. A prefab or an animation that is
/// missing counts as played, so that it never holds a screen.
class LoadingScreenView : public View {
public:
    static constexpr std::string_view kDefaultView = "loading_screen";

    static ViewDeclaration Elements() { return {{"prefab", MVC::IMAGE}}; }

protected:
    void onLoad(const Value& params) override;
    void onUnload() override;

private:
    void waitForPrefab();
    void playIntro();
    void animateAndClose(Value done);
    /// The prefab's animations, when it has loaded.
    Ref<scenegraph::PrefabComponent> prefabComponent() const;

    Value _config;
    Value _onLoad;
    Value _onIntroComplete;
    Ref<PrefabRTTScene> _scene;
    ScopedTimer _poll;
    bool _introStarted = false;
};

} // namespace veldrane
