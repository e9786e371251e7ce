#pragma once

#include "framework/ui/lists/TableView.h"

namespace veldrane {

/// The past runs of a solo or alliance event type with their leaders, in the history page's "event_history_page".
/// The page offers `onViewLeaderRewards` (version, event id, component, name, user id, alliance id).
class EventHistoryTable final : public TableView {
public:
    EventHistoryTable(rml::Document& document, int eventType, Value entries);

    Ref<CellData> cellForRowAtIndex(int index) override;
    double cellHeightForRowAtIndex(int index) override;

    /// The component whose leaders the rows list: players or alliances, else none.
    static std::optional<int> LineComponent(int eventType);
    static std::string_view TipKey(int eventType);
    static Markup RowRml(bool withIcon, const Markup& lines);

private:
    int _eventType;
    Value _entries;
    double _emptyRowHeight = 0;
    double _lineHeight = 0;
    double _tipHeight = 0;
    std::optional<double> _spacerHeight;
};

/// The past runs of kingdom events, with their top kingdoms, alliances and players.
class KingdomEventHistoryTable final : public TableView {
public:
    KingdomEventHistoryTable(rml::Document& document, int eventType, Value entries);

    Ref<CellData> cellForRowAtIndex(int index) override;
    double cellHeightForRowAtIndex(int index) override;

    static Markup RowRml(std::string_view time, const Markup& kingdomLines);

private:
    int _eventType;
    Value _entries;
    double _emptyRowHeight = 0;
    double _lineHeight = 0;
    double _tipHeight = 0;
    std::optional<double> _spacerHeight;
};

class EventHistoryTipCell final : public CellData {
public:
    explicit EventHistoryTipCell(Markup rml) : _rml(std::move(rml)) {}
    void formatCell(int index, rml::Element& cell) override;

private:
    Markup _rml;
};

class EventHistoryCellData final : public CellData {
public:
    EventHistoryCellData(int eventType, Value entry) : _eventType(eventType), _entry(std::move(entry)) {}
    void formatCell(int index, rml::Element& cell) override;

private:
    int _eventType;
    Value _entry;
};

class KingdomEventHistoryTipCell final : public CellData {
public:
    explicit KingdomEventHistoryTipCell(int eventType) : _eventType(eventType) {}
    void formatCell(int index, rml::Element& cell) override;

private:
    int _eventType;
};

class KingdomEventHistoryCellData final : public CellData {
public:
    KingdomEventHistoryCellData(int eventType, Value entry) : _eventType(eventType), _entry(std::move(entry)) {}
    void formatCell(int index, rml::Element& cell) override;

private:
    int _eventType;
    Value _entry;
};

} // namespace veldrane
