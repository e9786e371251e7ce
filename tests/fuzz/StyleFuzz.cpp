#include "DocumentFuzzing.h"

/// The input is tried as a sheet and as declarations, on a document that has every kind of box.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kDocument =
        "<body><div id='a' class='b'>one <span>two <img src='x'/></span><p>three<br/>"
        "</p></div><p><input value='v'/><progress/></p><tableview/></body>";
    veldrane::rml::exercise(kDocument, text);
    veldrane::rml::exercise(kDocument, "* {" + text + "}");
    return 0;
}
