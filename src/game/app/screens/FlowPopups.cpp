/*
 * Shows two popups and ties them to the view names that the flow uses. The consent popup runs from
 * one tap on confirm through a server request to its closing, and hands control back to its opener
 * through a callback. The download popup reports the choice, opens the given address on download,
 * and closes.
 */
#include "game/app/screens/FlowPopups.h"

#include "framework/net/NetController.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "game/app/flow/DownloadPopupHelper.h"
#include "game/app/flow/FlowHandlers.h"
#include "game/diagnostics/BIClientController.h"
#include "platform/app/Application.h"
#include "platform/device/Device.h"

namespace veldrane::FlowPopups {
namespace {

/// Confirms the player's age with the server. It stays open until the server has answered, and then tells its opener,
/// one frame later, when the answer has reached the player's records.
class CoppaPopup final : public View {
public:
    // "confirm" declares the "disabled" state because confirm() sets it.
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT}, {"description", MVC::TEXT}, {"confirm", MVC::TEXT, MVC::STATE("disabled")}};
    }

private:
    void onLoad(const Value& params) override {
        _callback = params["callback"_k];
        child("title").setText("coppa_title");
        child("description").setText(params["new_user"_k].truthy() ? "coppa_body_new_user" : "coppa_body");
        child("confirm").setText("coppa_confirm_age");
        child("confirm").onClick([this] { confirm(); });
    }

    // Success and failure both end in close(), so a failed request does not leave the player
    // behind a disabled button.
    void confirm() {
        // The flag is set in the same step that tests it, so a second tap sends no second request.
        if (std::exchange(_sent, true))
            return;
        child("confirm").set("disabled"_k, true);
        const auto closeView = guard([this] { close(); });
        NetController::GetInstance().netRequest({
            .controller = "user",
            .action = "accept_tou",
            .params = {{"is_over_age", 1}},
            .callback = [closeView](const Value&) { closeView(); },
            ._onError = [closeView](const NetError&) { closeView(); },
        });
    }

    void onUnload() override {
        // The callback is moved out and captured by value, since the popup may be gone when the
        // next frame calls it. An opener that gave no function is skipped.
        if (const Value callback = std::exchange(_callback, {}); callback.isFunction())
            platform::Application::GetInstance().callNextFrame([callback] { callback(); });
    }

    Value _callback;
    bool _sent = false;
};

/// Names the newer version and leads to the store.
class DownloadPopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT}, {"description", MVC::TEXT}, {"download", MVC::TEXT}, {"later", MVC::TEXT}};
    }

private:
    void onLoad(const Value& params) override {
        child("title").setText("download_popup_title");
        child("description").setText("download_popup_body", {{"version", params["version"_k]}});
        child("download").setText("download_popup_download");
        child("later").setText("download_popup_later");
        // Copies the address into the handler, because `params` is only borrowed for the length of
        // onLoad.
        child("download").onClick([this, url = params["url"_k].text()] {
            BIClientController::SendDownloadPopupEvent("download");
            platform::Device::GetInstance().openURL(url);
            close();
        });
        child("later").onClick([this] {
            BIClientController::SendDownloadPopupEvent("later");
            close();
        });
    }
};

} // namespace

void Register() {
    MVCView::Register<CoppaPopup>(TouFlowHandler::kView);
    MVCView::Register<DownloadPopup>(DownloadPopupHelper::kView);
}

} // namespace veldrane::FlowPopups
