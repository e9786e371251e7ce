#pragma once

#include "base/Runtime.h"

namespace veldrane {

namespace rml {
class Document;
}

/// What scenes tell the remote debugger, and only while the configuration key "chrome_remote_debugger" is on.
class RemoteDebuggerHooks : public Singleton<RemoteDebuggerHooks> {
public:
    virtual ~RemoteDebuggerHooks() = default;

    /// Answers with the document to use in place of the one just loaded.
    virtual Ref<rml::Document> AttachDocument(const Ref<rml::Document>& document) { return document; }
};

} // namespace veldrane
