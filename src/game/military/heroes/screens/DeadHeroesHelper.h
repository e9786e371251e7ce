#pragma once

#include "framework/ui/documents/Subtree.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class DocumentController;

/// The graveyard's list of executed heroes in one document, read from the server a page at a time. What has been read
/// stays cached by list, so a list read to its end shows again without asking.
class DeadHeroesHelper final : public Object {
public:
    static constexpr int kPageSize = 30;
    /// The heroes the player's side executed, and the player's heroes that died.
    static constexpr std::string_view kKills = "get_hero_kills";
    static constexpr std::string_view kDeaths = "get_hero_deaths";

    explicit DeadHeroesHelper(DocumentController& document);

    /// Starts the list again from its first page.
    void getHeroes(std::string_view action);
    /// Appends the next page, unless the list is complete or a page is still on its way.
    void addMoreHeroes(std::string_view action);
    /// Shows one page of entries and returns them.
    const Value& responseDeadHeroList(const Value& list);

    void clearList();
    void resetPage() { _paging_offset = 0; }
    void clearCache() { _cache.clear(); }

    int paging_offset() const { return _paging_offset; }
    bool isLoading() const { return _loading; }
    /// Runs whenever a page is asked for, shown or refused.
    void setOnChanged(std::function<void()> onChanged) { _onChanged = std::move(onChanged); }

private:
    bool _isCached(const std::string& action) const;
    void request(const std::string& action, bool firstPage);
    void show(const Value& list);
    void hideSpinner();
    void fillCell(const Subtree& cell, const Value& entry) const;

    Weak<DocumentController> _document;
    Subtree _root;
    int _paging_offset = 0;
    std::vector<Subtree> _children;
    std::map<std::string, Value> _cache;
    bool _loading = false;
    /// Counts the first pages asked for, so that the answer to an older one is not shown in a newer list.
    int _generation = 0;
    std::function<void()> _onChanged;
};

} // namespace veldrane
