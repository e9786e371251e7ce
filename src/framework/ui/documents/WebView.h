#pragma once

#include <string>

/// Sales shown as web pages in place of markup, for deployments that serve them so.
namespace veldrane::WebView {

/// The configuration's "html_sales".
bool UsingHTMLSales();
/// The address of the sales page, the configuration's "sales_web_url".
std::string SalesPageUrl();

} // namespace veldrane::WebView
