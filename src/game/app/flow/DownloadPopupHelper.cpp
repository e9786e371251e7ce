/*
 * Keeps the newest client version the server has offered and decides whether to show it to the
 * player. `processResponse` replaces the stored offer, `isReady` compares it with the running
 * version, and `show` opens the popup with its values.
 */
#include "game/app/flow/DownloadPopupHelper.h"

#include "base/Numbers.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/ui/views/PageView.h"
#include "platform/app/ApplicationInfo.h"

namespace veldrane::DownloadPopupHelper {
namespace {

struct Offer {
    std::string version;
    std::string url;
};

Offer& offer() {
    return Runtime::get<Offer>();
}

std::vector<double> partsOf(std::string_view version) {
    std::vector<double> parts;
    for (const std::string& part : strings::split(version, "."))
        parts.push_back(parseNumber(part).value_or(0));
    return parts;
}

} // namespace

bool isLaterVersion(std::string_view version, std::string_view than) {
    const std::vector<double> later = partsOf(version), earlier = partsOf(than);
    // Parts compare as numbers and missing ones count as 0, so "1.10" is later than "1.9", while
    // "2.1" and "2.1.0" are equal and neither is later.
    for (std::size_t index = 0; index < std::max(later.size(), earlier.size()); ++index) {
        const double a = index < later.size() ? later[index] : 0, b = index < earlier.size() ? earlier[index] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}

void processResponse(const Value& resp) {
    offer() = {.version = resp["version"_k].text(), .url = resp["url"_k].text()};
}

bool isReady() {
    const Offer& latest = offer();
    return !latest.url.empty() && isLaterVersion(latest.version, platform::ApplicationInfo::GetInstance().version);
}

Ref<ViewModel> show() {
    const Offer& latest = offer();
    const Ref<ViewModel> view = PageView::LoadModal(kView, {{"version", latest.version}, {"url", latest.url}});
    // Callers get null when the view came back without an implementation.
    return view->hasImpl() ? view : nullptr;
}

} // namespace veldrane::DownloadPopupHelper
