#pragma once

/// The tutorial's own popups: the welcome, the boxes, click-to-continue, the advisor, the rewards and the offers.
namespace veldrane::FirstTimeDocuments {

void Register();

} // namespace veldrane::FirstTimeDocuments
