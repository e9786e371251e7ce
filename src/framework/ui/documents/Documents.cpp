#include "framework/ui/documents/Documents.h"

#include "base/StackTrace.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZrengineClient.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/expressions/Iteration.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/Digest.h"
#include "platform/rml/Hooks.h"

namespace veldrane::Documents {

namespace {

constexpr std::string_view kPlaceholderPage = "placeholder_page";

struct Registry {
    std::map<std::string, Factory> factories;
    /// The title of each document that has a placeholder.
    std::map<std::string, std::string> placeholders;
    /// The file that each of these documents loads while it has none of its own.
    std::map<std::string, std::string> standIns;
};

std::string bareName(std::string_view name) {
    name.remove_prefix(name.rfind('/') + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

class FunctionController final : public DocumentController {
public:
    explicit FunctionController(std::function<void(DocumentController&)> onLoad) : _onLoad(std::move(onLoad)) {}

private:
    void onLoad() override { _onLoad(*this); }

    std::function<void(DocumentController&)> _onLoad;
};

class PlaceholderPage final : public DocumentController {
    void onLoad() override {
        const std::string title = Runtime::get<Registry>().placeholders[bareName(document().GetSourceURL())];
        setLocalizedText("title", title);
        publish("getTopTitle", [title] { return title; });
        closeOnClick("close");
    }
};

/// A script that the markup names is taken before the file's own name.
Factory findFactory(const UIDocument& document) {
    const auto& factories = Runtime::get<Registry>().factories;
    std::vector<std::string> names = document.GetScripts();
    names.push_back(document.GetSourceURL());
    for (const std::string& name : names) {
        if (const auto found = factories.find(bareName(name)); found != factories.end())
            return found->second;
    }
    return nullptr;
}

class Host final : public rml::ScriptHost {
    void documentCreated(UIDocument& document) override {
        if (InlineHandlers::IsDownloaded(document))
            return;
        if (const Factory factory = findFactory(document))
            factory()->attachTo(document);
        const std::string& url = document.GetSourceURL();
        ZRNotificationCenter::GetInstance().post(kDocumentLoadedNotification,
                                                 {{"name", url.substr(url.find_last_of('/') + 1)}});
    }

    void runHandler(rml::Element& element, const std::string& source, rml::Event& event) override {
        InlineHandlers::Run(element, source, event);
    }

    std::string localize(std::string_view key, const Value& values) override {
        return Localizator::Localize(key, values);
    }

    std::optional<Markup> replaceInnerRML(const Markup& rml) override {
        if (!Localizator::IsContextedKey(rml.str()))
            return std::nullopt;
        ZrengineClient::AlertInfo("Invalid SetInnerRML",
                                  "SetInnerRML was used for a text key. Please use SetLocalizedText instead! \n %s",
                                  stackTrace());
        return localizeMarkup(rml.str());
    }

    std::optional<std::string> standInFor(std::string_view name) override {
        const auto& standIns = Runtime::get<Registry>().standIns;
        const auto found = standIns.find(bareName(name));
        return found == standIns.end() ? std::nullopt : std::optional(found->second);
    }
};

void registerBuiltInFunctions() {
    GlobalFunctions::Register("localize", veldrane::localize);
    GlobalFunctions::Register("localizeMarkup", localizeMarkup);
    GlobalFunctions::Register("sorted_entries", Iteration::Sorted);
    GlobalFunctions::Register(InlineHandlers::kDecodeFunction, platform::base64Decode);
    RocketUtils::RegisterGlobalFunctions();
}

} // namespace

void Install() {
    Runtime::install<rml::ScriptHost, Host>();
    registerBuiltInFunctions();
    Register<PlaceholderPage>(kPlaceholderPage);
}

void RegisterFactory(std::string_view name, Factory factory) {
    Runtime::get<Registry>().factories[bareName(name)] = std::move(factory);
}

void Register(std::string_view name, std::function<void(DocumentController&)> onLoad) {
    Register<FunctionController>(name, std::move(onLoad));
}

void RegisterPlaceholder(std::string_view name, std::string title) {
    Runtime::get<Registry>().placeholders[bareName(name)] = title.empty() ? bareName(name) : std::move(title);
    RegisterStandIn(name, kPlaceholderPage);
}

void RegisterStandIn(std::string_view name, std::string_view file) {
    Runtime::get<Registry>().standIns[bareName(name)] = bareName(file) + ".rml";
}

} // namespace veldrane::Documents
