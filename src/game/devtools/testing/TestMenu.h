#pragma once

#include "base/Signal.h"
#include "base/Value.h"

namespace veldrane {

/// The test tool of a development build: a menu for testers that can come back at every start, and an automatic
/// tutorial test that plays the tutorial by itself and keeps how each slice ended.
namespace TestMenu {

inline constexpr std::string_view kDocument = "test_menu.rml";

/// Loads the menu unless it is open. A permanent menu shows again at the next starts, until it is hidden.
void ShowMenu(bool isPermanent);
void HideMenu();
bool IsShown();
void Register();
/// At launch: the tutorial test's listeners, then the menu if it was left permanent.
void Start();

/// Has the tutorial test run when the city scene next begins for the first time in a run.
void ArmAutoTutorialTest();

} // namespace TestMenu

/// The automatic tutorial test.
namespace TestTutorial {

/// What a screen of the test can watch.
struct State {
    bool auto_test_running = false;
};

const State& GetState();
/// Fires after each change of the state.
Signal<const State&>& StateChanged();

void Init();
void WriteFlagToTestTutorial();
/// Consumes the flag, and starts the test when it was set.
void TestTutorial();
void StartAutoTest();
void StopAutoTest();
bool IsRunning();

void ClearSlices();
/// Records by slice id; a record of an id known already replaces it.
void AddSlices(const Value& slices);
/// Slice id (as text) to slice record, with `code`, `log` and the steps' `ts` added as the test runs.
const Value& GetSlices();
void OnEndStep(const Value& sliceId, int stepNumber);
void OnEndSlice(const Value& sliceId, int reason);
/// What the application keeps of the results when it goes to the background.
void SaveResults();

} // namespace TestTutorial

} // namespace veldrane
