#pragma once

#include "base/Signal.h"
#include "framework/ui/documents/Subtree.h"

#include <map>
#include <memory>
#include <string>

namespace veldrane {

class DocumentController;
class GridProgressBar;
class IDisplayable;

/// The list of the linear research of one category: a row each with its rank, its progress over all ranks and one
/// button, and the balance of the currencies that the rows cost. The page's document makes it and hands on its
/// `onload`, `onShow` and `onunload`.
class LinearResearchPageViewController {
public:
    /// What one row shows.
    struct Cell {
        int rank = 0;
        /// "go_research", "rank_up", "max" or "level_up".
        std::string display_state;
        std::string linear_research_uid;
        int current_level = 0;
        int max_level = 0;
        int start_level = 0;
        std::string image;
        std::string title;
        std::string currency;
        double cost = 0;
        bool is_rank_up = false;
        /// The category that unlocks it, for "go_research".
        std::string dependent_category_uid;
        std::string dependent_research_name;
    };

    static constexpr std::string_view kDocument = "linear_research_page.rml";

    static void Register();

    LinearResearchPageViewController(DocumentController& document, std::string research_category_uid);
    ~LinearResearchPageViewController();

    void onload();
    void onShow();
    void onunload();

    /// In the chains' order; those whose focused research is missing have none.
    std::vector<Cell> buildCells() const;

private:
    void rebuild();
    void format(const Subtree& row, const Cell& cell);
    void refreshBalance();
    void levelUp(const std::string& uid);
    void listen();

    DocumentController* document;
    std::string research_category_uid;
    bool loaded = false;
    bool unloaded = false;
    std::map<std::string, const IDisplayable*, std::less<>> currencies;
    std::vector<std::unique_ptr<GridProgressBar>> bars;
    Connection research_listener;
    Connections currency_listeners;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace veldrane
