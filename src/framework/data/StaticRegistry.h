#pragma once

#include "base/Runtime.h"
#include "framework/data/StaticClass.h"

#include <limits>
#include <unordered_map>

namespace veldrane {

/// Owns the sheet classes, loads their sheets and keeps their gates up to date.
class StaticRegistry final : public Singleton<StaticRegistry> {
public:
    ~StaticRegistry();

    /// Made on first mention.
    StaticClass& declare(std::string_view className);
    void declareConstants(std::string_view className, std::string_view constantsNamespace);
    /// Rebuilds a class from the sheet that it has, if any, after its declaration has changed.
    void reread(StaticClass& sheetClass);

    StaticClass* findClass(std::string_view className) const;
    /// In order of declaration.
    const std::vector<Ref<StaticClass>>& classes() const { return _classes; }
    const StaticData* fetchByUid(std::string_view uid);

    /// Reads every `sheets/<ClassName>.json` of the content. Doing it again refreshes the records in place.
    void loadSheets();
    /// The same for a map from class name to decoded sheet. Other classes keep their records.
    void setSheets(const Value& sheets);

    void checkGates();

private:
    struct UidHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view uid) const { return std::hash<std::string_view>()(uid); }
    };

    void reload(const std::vector<StaticClass*>& classes);
    void read(StaticClass& sheetClass);
    void activate(const std::vector<StaticClass*>& classes);
    void watchDateGates();
    void indexUids();

    std::vector<Ref<StaticClass>> _classes;
    Table _classesByName;
    Table _constantsNamespaces;
    std::unordered_map<std::string, const StaticData*, UidHash, std::equal_to<>> _byUid;
    bool _byUidIsStale = false;
    double _nextGateChange = std::numeric_limits<double>::infinity();
    Connection _frame;
};

} // namespace veldrane
