#include "base/TypeName.h"

#include "base/Strings.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string>

namespace veldrane {

std::string typeName(const std::type_info& type) {
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr);
    // A type local to a function, such as a lambda, is named as an encoding without its leading "_".
    if (!demangled && type.name()[0] == 'Z')
        demangled = abi::__cxa_demangle(("_" + std::string(type.name())).c_str(), nullptr, nullptr, nullptr);
    std::string name = demangled ? demangled : type.name();
    std::free(demangled);
    for (const char* noise : {"veldrane::", "(anonymous namespace)::", " const", "*"})
        name = strings::replaceAll(name, noise, "");
    return name;
}

} // namespace veldrane
