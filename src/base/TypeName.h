#pragma once

#include <string>
#include <typeinfo>

namespace veldrane {

/// A class's name for log lines, without namespaces, `const` or `*`: `typeName(typeid(*this))`.
std::string typeName(const std::type_info& type);

} // namespace veldrane
