#pragma once

#include "framework/data/StaticData.h"

#include <map>

namespace veldrane {

/// An index over the records of a sheet class, built on first use and again after they change. Keep it in the Runtime.
template <class Record, class IndexKey, class Entry = const Record*> class StaticDataIndexCache {
public:
    using Index = std::map<IndexKey, Entry, std::less<>>;
    /// Puts one record into the index.
    using Populate = void (*)(Index& index, const Record& record);

    explicit StaticDataIndexCache(Populate populate) : _populate(populate) {}

    /// A null or empty entry for an unknown key.
    template <class K> Entry get(const K& key) {
        const Index& index = all();
        const auto found = index.find(key);
        return found == index.end() ? Entry() : found->second;
    }

    const Index& all() {
        if (const std::uint64_t revision = Record::Class().revision(); revision != _revision) {
            _index.clear();
            for (const Record* record : Record::GetAll())
                _populate(_index, *record);
            _revision = revision;
        }
        return _index;
    }

private:
    Populate _populate;
    Index _index;
    std::uint64_t _revision = 0;
};

} // namespace veldrane
