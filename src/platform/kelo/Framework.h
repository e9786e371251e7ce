#pragma once

#include "base/Runtime.h"
#include "platform/kelo/Widget.h"

#include <map>

namespace veldrane::kelo {

inline constexpr std::string_view kPrefabEnding = ".prefab";

/// The tree of widgets in a `kelo` element.
class Document final : public Object {
public:
    /// False when its file is missing or malformed.
    bool isLoaded() const { return bool(_root); }
    Ref<Widget> getWidget(std::string_view tag) const { return _root ? _root->findByTag(tag) : nullptr; }

private:
    friend class Framework;

    Ref<Widget> _root;
    Connections _input;
};

class Framework final : public Singleton<Framework> {
public:
    /// Replaces the host's content, at once.
    Ref<Document> loadDocument(rml::Element& host, std::string_view name);
    /// The one that was loaded, or else the one that the host's "src" names; empty without either.
    Ref<Document> getDocument(rml::Element& host);
    /// Appends an instance of `<name>.prefab` to the parent. Empty when that cannot be read.
    Ref<Widget> createFromPrefab(std::string_view name, const Ref<Document>& document, Widget& parent,
                                 const Value& dataSlots);

    /// Clicks, long presses and finger events, each with the innermost tagged widget or cell under the finger.
    Signal<const std::string&, Widget&> onGameEvent;

private:
    void raise(const rml::Event& event);
};

} // namespace veldrane::kelo
