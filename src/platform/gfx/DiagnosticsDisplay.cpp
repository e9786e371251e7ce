#include "platform/gfx/DiagnosticsDisplay.h"

#include "base/Strings.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/gfx/Alert.h"

namespace veldrane::gfx {
namespace {

struct DiagnosticsState {
    Weak<Alert> alert;
};

} // namespace

void toggleDiagnosticsDisplay() {
    Weak<Alert>& link = Runtime::get<DiagnosticsState>().alert;
    if (const Ref<Alert> alert = link.lock(); alert && alert->isShown())
        return alert->dismiss();
    link = Alert::Show({.title = "Diagnostics",
                        .message = strings::join(platform::ApplicationInfo::GetInstance().diagnostics, "\n"),
                        .confirmText = "OK",
                        .dismissible = true});
}

} // namespace veldrane::gfx
