#pragma once

#include "base/Value.h"

#include <functional>
#include <string>
#include <string_view>

namespace veldrane {

/// Takes the data of the classes that have some to carry across an in-app restart.
namespace AppRestartSerializeClassData {

/// `getData` gives a table that JSON can hold.
void Add(std::string className, std::function<Value()> getData);
template <class Class> void Add(std::string className) {
    Add(std::move(className), &Class::GetData);
}

/// One JSON object with each class's table under the class's name.
std::string Serialize();
/// Restarts the client once this frame is over, with that data.
void Restart();

} // namespace AppRestartSerializeClassData

/// Holds that data after the restart, until each class asks for its own.
namespace StoredAppRestartData {

/// Lets a restart deliver its data. Must run before the launch has finished.
void Listen();
/// Replaces all that was held; by nothing, if the text is not a JSON object.
void RestoreAppStateData(std::string_view data);
/// Absent when the class has to start afresh.
Value GetDataForClass(Key className);

} // namespace StoredAppRestartData
} // namespace veldrane
