#include "DocumentFuzzing.h"

/// The input is tried as a whole document and as the content of one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    veldrane::rml::exercise(text);
    veldrane::rml::exercise("<body>" + text + "</body>");
    return 0;
}
