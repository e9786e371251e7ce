#include "base/Errors.h"
#include "base/Json.h"

#include <cstdint>
#include <cstdlib>

using namespace veldrane;

/// Whatever decodes must encode to something that decodes again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Value> value = json::decode({reinterpret_cast<const char*>(data), size});
    std::string text;
    if (value && protect([&] { text = json::encode(*value); }) && !json::decode(text))
        std::abort();
    return 0;
}
