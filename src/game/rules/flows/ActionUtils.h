#pragma once

#include "framework/core/tasks/StepRunner.h"
#include "game/rules/flows/ElementSearchResult.h"

namespace veldrane {

class CityScene;
class RenderBuilding;

/// What one step of a flow has opened for the later ones, which it does not keep alive. That is a document, or
/// anything else whose field `scope` offers `scrollToElement`.
struct DocumentRef final : Object {
    Weak<Object> doc;
};

/// Runs guided flows, one at a time.
namespace ActionUtils {

using Callback = std::function<void()>;
/// Returns whether it could start. It advances the runner itself, at once or on the player's tap.
using Step = std::function<bool(StepRunner& runner)>;

/// Where an element will appear. `UINavScene` waits for that scene before looking.
enum class Location { UINavScene, Other };

inline constexpr double kRetryTick = 0.1;
inline constexpr int kMaxRetries = 10;
inline constexpr double kElementRetryTick = 0.3;

/// A step that calls the function with its runner and copies of these arguments.
template <class Function, class... Params> Step BindParams(Function function, Params... params) {
    return [=](StepRunner& runner) { return function(runner, params...); };
}
Ref<StepRunner> MakeRunner(std::vector<Step> steps, Callback success = {}, Callback fail = {});
/// Ends the current flow and starts this one. Without a runner, it only calls `fail`.
void ExecuteRunner(const Ref<StepRunner>& runner, const Callback& fail = {});
/// A callback that first ends the current flow.
Callback WithCleanup(Callback callback);
/// Cleans the runner up when that document unloads.
void EndWithDocument(StepRunner& runner, rml::Document& document);

/// Scrolls the reference's document, or else the top page, to an element. The reference may be empty.
bool ScrollToRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef);

struct SceneAndRenderBuilding {
    Ref<CityScene> scene;
    /// Empty, too, when there is no scene.
    Ref<RenderBuilding> building;
};
/// Makes the city the active scene.
SceneAndRenderBuilding GetSceneAndRenderBuilding(int slotId);

/// These three wait, so they need a task.
void WaitForUiNavScene();
std::optional<ElementSearchResult> WaitForElement(std::string_view rmlId);
/// In the reference's document if it has one, else in any.
std::optional<ElementSearchResult> FindElement(std::string_view rmlId, const Ref<DocumentRef>& docRef,
                                               Location location);

} // namespace ActionUtils

} // namespace veldrane
