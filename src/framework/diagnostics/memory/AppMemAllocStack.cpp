/*
 * Keeps a stack with the scene at the bottom and its open pages above, and charges heap growth to
 * the entry on top. `SetActiveScene` must come before pushes and pops, which name their scene and
 * are refused if it isn't the one at the bottom. Once a second a picture of memory is posted under
 * the top entry's name, and the overlay shows it. The leak check runs apart from this, on finished
 * heap cycles.
 */
#include "framework/diagnostics/memory/AppMemAllocStack.h"

#include "base/Log.h"
#include "framework/diagnostics/memory/AppDebugDrawer.h"
#include "framework/diagnostics/memory/DocumentLeakCheck.h"
#include "framework/diagnostics/memory/MemoryPicture.h"
#include "framework/diagnostics/performance/ZRPerformanceMetrics.h"
#include "framework/engine/ZRApplication.h"
#include "framework/engine/ZRConfig.h"
#include "framework/startup/StartupHooks.h"
#include "framework/ui/views/PageView.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/diagnostics/HeapProbe.h"

namespace veldrane::AppMemAllocStack {

using platform::HeapProbe;

namespace {

struct Tracking {
    std::vector<Entry> stack;
    DocumentLeakCheck leaks;
    Weak<AppDebugDrawer> overlay;
    ScopedTimer pictures;
    Connection frame;
};

Tracking& tracking() {
    return Runtime::get<Tracking>();
}

/// Only the booleans themselves decide: any other value of the key leaves it to the environment.
bool isOn() {
    const Value wish = ZRConfig::get("enable_memory_popup"_k);
    if (wish == Value(false))
        return false;
    if (wish == Value(true))
        return true;
    // With no explicit wish, a live environment tracks unless the build is for submission, and
    // others track unless they are named "test".
    if (ZREnv::IsLive())
        return !platform::ApplicationInfo::GetInstance().submissionBuild;
    return ZRConfig::text("environment"_k) != "test";
}

double allocated() {
    return HeapProbe::GetInstance().getAllocatedKilobytes();
}

// The bottom entry is the scene. A late call from a scene that has been replaced is thus turned
// away with a warning and can't disturb the new scene's stack.
bool isSceneTracked(std::string_view scene, std::string_view refusal) {
    const std::vector<Entry>& stack = tracking().stack;
    if (stack.empty())
        log::warning("%s: no active scene!", refusal);
    else if (stack.front().name != scene)
        log::warning("%s: scenes do not match (expected: %s, provided: %s)!", refusal, stack.front().name, scene);
    else
        return true;
    return false;
}

void postPicture() {
    // Before the first scene there is no name to put on the picture.
    if (tracking().stack.empty())
        return;
    Value picture = takeMemoryPicture();
    picture.set("name"_k, tracking().stack.back().name);
    ZRNotificationCenter::GetInstance().post(MEMORY_ALLOCATION_UPDATED, picture);
}

void loadOverlay() {
    const Ref<ViewModel> model = PageView::Load(AppDebugDrawer::kViewName, {}, AppDebugDrawer::kDocument);
    const Ref<AppDebugDrawer> overlay = model ? model->view<AppDebugDrawer>() : nullptr;
    if (!overlay)
        return;
    // Held weakly, so tracking doesn't keep the overlay alive; `SetMemInfoPosition` does nothing
    // once it is gone.
    tracking().overlay = overlay;
    AppDebugDrawer* drawer = overlay.get();
    ZRPerformanceMetrics::setDevHQController(drawer->guard([drawer](const Value& error) { drawer->pushError(error); }));
    DeveloperHooks::GetInstance().addDebugCommand("meminfo", "Show Memory Info Overlay",
                                                  drawer->guard([drawer] { drawer->setVisible(true); }));
}

} // namespace

void Init() {
    if (isOn()) {
        tracking().pictures = make<ZRTimer>(1.0, true, postPicture);
        loadOverlay();
    }
    // Registered whether or not tracking is on. The check runs only in frames where a cycle
    // finished, because it counts its own calls as cycles.
    tracking().frame = ZRApplication::AddUpdateListener([] {
        if (const HeapProbe& probe = HeapProbe::GetInstance(); probe.didFinishCycle())
            tracking().leaks.check(probe.getUnloadedDocuments());
    });
}

void SetActiveScene(std::string_view scene) {
    std::vector<Entry>& stack = tracking().stack;
    // Naming the current scene again keeps its pages and figures. A different scene discards the
    // whole stack, including pages that were never popped.
    if (isOn() && (stack.empty() || stack.front().name != scene))
        stack = {{.name = std::string(scene), .startMem = allocated()}};
}

void PushUI(std::string_view scene, std::string_view uiName) {
    if (!isOn() ||
        !isSceneTracked(scene, formatText("cannot push ui document '%s' to the memory information stack", uiName)))
        return;
    std::vector<Entry>& stack = tracking().stack;
    // One reading serves both as the end for the covered entry and as the start for the new one,
    // so no growth falls between them. If a scene started at 1000 and a page is pushed at 1500,
    // the scene gains 500 and the page starts at 1500.
    const double now = allocated();
    stack.back().trackedMem += now - stack.back().startMem;
    stack.push_back({.name = std::string(uiName), .startMem = now});
}

void PopUI(std::string_view scene) {
    constexpr std::string_view kRefusal = "cannot pop ui document from the memory information stack";
    if (!isOn() || !isSceneTracked(scene, kRefusal))
        return;
    std::vector<Entry>& stack = tracking().stack;
    // The last entry is the scene itself, which only `SetActiveScene` replaces.
    if (stack.size() == 1)
        return log::warning("%s: no ui to pop for scene: %s!", kRefusal, scene);
    stack.pop_back();
    // Restarts the uncovered entry from the present size, so it isn't charged for what the popped
    // page allocated. Its earlier `trackedMem` stays.
    stack.back().startMem = allocated();
}

const std::vector<Entry>& GetStack() {
    return tracking().stack;
}

void SetMemInfoPosition(double leftPercentage, double topPercentage) {
    if (const Ref<AppDebugDrawer> overlay = tracking().overlay.lock(); overlay && isOn())
        overlay->setPosition({leftPercentage, topPercentage});
}

void SetMemInfoPositionToDefault() {
    // A fresh `Position` carries the default percentages, which keeps them defined in one place.
    const AppDebugDrawer::Position initial;
    SetMemInfoPosition(initial.percent_left, initial.percent_top);
}

std::vector<std::string> GetLeakedDocuments() {
    // Where tracking is off the list is empty, though the check still goes on and reports leaks.
    return isOn() ? tracking().leaks.leaked() : std::vector<std::string>();
}

} // namespace veldrane::AppMemAllocStack
