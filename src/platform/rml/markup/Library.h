#pragma once

#include "base/Runtime.h"
#include "platform/rml/StyleSheet.h"
#include "platform/rml/markup/MarkupParser.h"

#include <map>

namespace veldrane::rml {

/// A parsed document or component file.
struct Page {
    /// A sheet that is linked by name, or one that stands in the file.
    struct Style {
        std::string href;
        Ref<const StyleSheet> sheet;
        int line = 0;
    };

    std::string file, title;
    std::vector<Style> styles;
    std::vector<std::string> scripts;
    /// Without a `body` element, this is nameless and holds whatever stands outside the head.
    MarkupNode body;

    /// Null when the markup is malformed.
    static std::shared_ptr<const Page> Parse(std::string_view text, std::string file);
};

/// The files that documents are made from. A file is parsed again only when its text has changed.
class Library final : public Singleton<Library> {
public:
    Library();

    /// These two log why there is no result.
    std::shared_ptr<const Page> document(std::string_view name);
    /// From the file "c_NAME.rml", or else "NAME.rml".
    std::shared_ptr<const Page> component(std::string_view name);
    /// The page's sheets, combined in order. A missing one is logged and left out.
    Ref<const StyleSheet> styleSheetOf(const Page& page);
    /// What lies beneath every document's own rules.
    const RuleSet& defaultRules() const { return *_defaults->parts().front(); }

    /// A pinned document is not even read again.
    bool pin(std::string_view name);
    bool isPinned(std::string_view name) const { return _pinned.contains(name); }
    /// Reads a pinned document again, and pins what it reads.
    bool repin(std::string_view name);

    void addContext(Context& context);
    /// Closes all documents while their listeners can still reach the other singletons.
    void shutdown();

private:
    template <class T> struct Parsed {
        std::string text;
        T result;
    };

    std::shared_ptr<const Page> page(std::string_view file, std::string text);
    Ref<const StyleSheet> linkedSheet(std::string name);

    Ref<const StyleSheet> _defaults;
    std::map<std::string, Parsed<std::shared_ptr<const Page>>, std::less<>> _pages;
    std::map<std::string, Parsed<Ref<const StyleSheet>>, std::less<>> _sheets;
    std::map<std::string, std::shared_ptr<const Page>, std::less<>> _pinned;
    std::vector<Weak<Context>> _contexts;
};

} // namespace veldrane::rml
