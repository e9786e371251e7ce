/*
 * Reads each input in three formats and aborts when a manifest that parses changes its entries on
 * a binary round trip.
 */
#include "platform/content/Manifest.h"

#include <cstdlib>

using veldrane::platform::Manifest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto noBase = [](std::string_view) { return std::optional<Manifest>(); };
    for (const auto& manifest :
         {Manifest::FromBinary(bytes), Manifest::FromPatch(bytes, noBase), Manifest::FromJson(bytes)}) {
        // A failed reread ends the run too, since value() throws and nothing here catches it.
        if (manifest && Manifest::FromBinary(manifest->toBinary()).value().entries() != manifest->entries())
            std::abort();
    }
    return 0;
}
