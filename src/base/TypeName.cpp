#include "base/TypeName.h"

#include "base/Strings.h"

#include <cstdlib>
#include <cxxabi.h>

namespace veldrane {

std::string typeName(const std::type_info& type) {
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr);
    std::string name = demangled ? demangled : type.name();
    std::free(demangled);
    for (const char* noise : {"veldrane::", "(anonymous namespace)::", " const", "*"})
        name = strings::replaceAll(name, noise, "");
    return name;
}

} // namespace veldrane
