#pragma once

#include <string_view>

namespace veldrane::NavUtil {

/// The place of a full-screen document between the bars, in points.
struct DocumentDimension {
    double doc_height = 0;
    double nav_bar_top_offset = 0;
    /// The height of the top bar.
    double top = 0;
};

/// `topBarHeight` is in pixels.
DocumentDimension GetDocumentDimension(double topBarHeight, std::string_view sourceUrl);

} // namespace veldrane::NavUtil
