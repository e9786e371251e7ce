/*
 * Registers the controllers of the start-up documents and places the splash art. The buttons in
 * the documents mostly post notifications or call ContentLoader, and other code reaches the splash
 * through the functions it publishes. Documents open in the splash's context when there is one.
 */
#include "framework/startup/splash/StartupDocuments.h"

#include "base/Json.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/Settings.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "platform/app/Application.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/SceneDirector.h"

#include <algorithm>

namespace veldrane::StartupDocuments {
namespace {

constexpr std::string_view kOldArt = "first_launch_splash";
constexpr std::string_view kNewArt = "control_splash";

void post(std::string_view notification, const Value& values = {}) {
    ZRNotificationCenter::GetInstance().post(notification, values);
}

class SplashScreen final : public DocumentController {
    void onLoad() override {
        publish("openSplashHelp", [] { post(kFailMessageInitiateNotification); });
        publish("onSkipButton", [] { ContentLoader::GetInstance().onSkipRequest(); });
        publish("updateSplashScreen", [this] { updateSplashScreen(); });
        publish("showSkipButton", [this](bool show) { showSkipButton(show); });
        if (platform::Device::GetInstance().description().language == "ja")
            setAttribute("top_logo", "src", "title_logo_ja.svg");
        placeArt();
    }

    // Both images get the same box and texture, so that a later fade from one to the other does
    // not shift the picture.
    void placeArt() const {
        const SizeI art = DeviceConfig::getSplashDimensions();
        const RectF box = aspectFill(SizeF(art.w, art.h), gfx::Window::GetInstance().getDimensions());
        const std::string style = formatText("left: %dpx; top: %dpx; width: %dpx; height: %dpx;", box.left(), box.top(),
                                             box.size.w, box.size.h);
        const std::string texture = DeviceConfig::getSplash();
        for (const std::string_view id : {kOldArt, kNewArt}) {
            setAttribute(id, "src", texture);
            setAttribute(id, "style", style);
        }
    }

    // SplashChoice calls this by its published name after storing a new choice. The old image is
    // made visible and the new one transparent before the new source is set, so the change is seen
    // only through the two fade classes. Nothing happens unless both elements are in the document.
    void updateSplashScreen() const {
        if (!find(kOldArt) || !find(kNewArt))
            return;
        setProperty(kNewArt, "opacity", "0");
        setClass(kOldArt, kHidden, false);
        setAttribute(kNewArt, "src", DeviceConfig::getSplash());
        setClass(kOldArt, "splash_fadeout");
        setClass(kNewArt, "splash_fadein");
    }

    void showSkipButton(bool show) const {
        setClass("skip_button", kHidden, !show);
        setClass("skip_text_container", "fade_in", show);
        // Its text key may only have been downloaded since the splash was loaded.
        if (const Ref<rml::Element> text = find("skip_text_container"))
            text->SetInnerRML(text->GetInnerRML());
    }
};

// Both buttons post the same notification. Cancel sends no values, and TroubleDesk takes a missing
// message or address to mean that the help is closed without a ticket.
void loadHelp(DocumentController& help) {
    help.onClick("cancel", [] { post(kFailMessageTicketNotification); });
    help.onClick("send", [&help] {
        post(kFailMessageTicketNotification,
             {{"message", help.getValue("message")}, {"override_email", help.getValue("email")}});
    });
}

// Only keys that hold text replace the configured ones, so the empty value from the keep button
// changes nothing. The telemetry host goes to the settings instead and is saved at once.
void useServer(const Value& server) {
    for (const Key key : {"server"_k, "ssl_server"_k, "error_server"_k}) {
        if (server[key].isText())
            ZRConfig::set(key, server[key]);
    }
    if (const Value host = server["telemetry_hostname"_k]; host.isText()) {
        Settings::GetInstance().setOption("telemetry_hostname"_k, host);
        Settings::GetInstance().saveToLocal();
    }
}

void loadServerSelection(DocumentController& page) {
    const auto choose = [&page](const Value& server) {
        useServer(server);
        page.close();
        post(kServerSelectedNotification);
    };
    // A payload that does not decode becomes an empty list, which leaves the keep button as the
    // only choice.
    const Value servers = json::decode(page.param("payload"_k).text()).value_or(Value());
    for (const Value& server : servers.items()) {
        // The handler copies choose and server, as both names end with this function while the
        // click comes later.
        page.append("servers", markup("<div class='button'><val>{}</val></div>", server["name"_k])).onClick("", [=] {
            choose(server);
        });
    }
    page.onClick("keep", [=] { choose({}); });
}

} // namespace

void Register() {
    Documents::Register<SplashScreen>("splash.rml");
    Documents::Register("splash_help.rml", loadHelp);
    Documents::Register("server_selection.rml", loadServerSelection);
    GlobalFunctions::RegisterForDownloads("restartApplication", [] { platform::Application::GetInstance().restart(); });
}

Ref<rml::Context> context() {
    const Ref<rml::Document> splash = ContentLoader::GetInstance().splashDocument();
    const Ref<rml::Context> ofSplash = splash ? splash->GetContext() : nullptr;
    return ofSplash ? ofSplash : scenegraph::SceneDirector::GetInstance().getUIContext();
}

Ref<rml::Document> Load(std::string_view name, Value parameters) {
    return context()->LoadDocument(name, std::move(parameters));
}

// The larger of the two ratios covers the window, and the surplus is split evenly as negative
// offsets. Art of 1000 by 2000 in a window of 1080 by 1920 is scaled by 1.08 to 1080 by 2160, with
// its top at -120.
RectF aspectFill(SizeF art, SizeF window) {
    if (window.w > window.h)
        std::swap(art.w, art.h);
    const SizeF size = art * std::max(window.w / art.w, window.h / art.h);
    return {(window.w - size.w) / 2, (window.h - size.h) / 2, size.w, size.h};
}

} // namespace veldrane::StartupDocuments
