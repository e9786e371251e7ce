#pragma once

#include <cstdint>

/// What a test build shows of a sale beyond its layout.
namespace veldrane::SaleDisplayUtil {

/// A notice with every field that the server sent of the sale, for checking an offer's setup.
void ShowSaleMetadataPopup(std::int64_t fpId);

} // namespace veldrane::SaleDisplayUtil
