#pragma once

#include "base/Value.h"

namespace veldrane {

class ViewModel;

/// The offer of a newer client. The server's answer names the latest `version` and the store's `url`.
namespace DownloadPopupHelper {

inline constexpr std::string_view kView = "download_popup";

void processResponse(const Value& resp);
/// Whether the last answer names a version later than this client's, and where to get it.
bool isReady();
/// The open popup's model; empty when it could not open.
Ref<ViewModel> show();
/// "1.10" is later than "1.9"; a missing part counts as 0.
bool isLaterVersion(std::string_view version, std::string_view than);

} // namespace DownloadPopupHelper

} // namespace veldrane
