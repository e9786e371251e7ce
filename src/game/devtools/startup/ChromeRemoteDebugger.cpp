#include "game/devtools/startup/ChromeRemoteDebugger.h"

#include "base/Log.h"
#include "game/devtools/startup/DeveloperUtils.h"
#include "platform/rml/Document.h"

namespace veldrane {

Ref<rml::Document> ChromeRemoteDebugger::AttachDocument(const Ref<rml::Document>& document) {
    if (!document || !CRDConfig::Get().enabled)
        return document;
    std::erase_if(_attached, [](const Weak<rml::Document>& held) { return held.expired(); });
    _attached.emplace_back(document);
    log::debug("Remote debugger: %s attached for %s", document->GetSourceURL(), CRDConfig::Get().server_url_ws);
    return document;
}

} // namespace veldrane
