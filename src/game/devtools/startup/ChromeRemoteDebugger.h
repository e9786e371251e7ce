#pragma once

#include "framework/scene/RemoteDebuggerHooks.h"

#include <vector>

namespace veldrane {

/// Keeps the documents that scenes load for a browser's developer tools, which reach them through the proxy that
/// `CRDConfig` names. Only a development build has it, and only while `chrome_remote_debugger` is on.
class ChromeRemoteDebugger final : public RemoteDebuggerHooks {
public:
    Ref<rml::Document> AttachDocument(const Ref<rml::Document>& document) override;

private:
    std::vector<Weak<rml::Document>> _attached;
};

} // namespace veldrane
