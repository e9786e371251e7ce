/*
 * Reads the sales page's switch and its address from the configuration afresh at each call.
 */
#include "framework/ui/documents/WebView.h"

#include "framework/engine/ZRConfig.h"

namespace veldrane::WebView {

bool UsingHTMLSales() {
    return ZRConfig::get("html_sales"_k).truthy();
}

std::string SalesPageUrl() {
    return ZRConfig::get("sales_web_url"_k).text();
}

} // namespace veldrane::WebView
