#pragma once

#include <map>
#include <string>
#include <vector>

namespace veldrane {

/// Finds the documents that stay in memory long after they were unloaded.
class DocumentLeakCheck {
public:
    /// Once for each cycle of the heap probe, with one name for each instance that it found.
    void check(const std::vector<std::string>& unloaded);
    const std::vector<std::string>& leaked() const { return _leaked; }

private:
    int confirmedCount(const std::string& name) const;
    void confirm(const std::string& name, int count);

    std::map<std::string, int> _confirmed;
    std::map<std::string, int> _deadlines;
    std::vector<std::string> _leaked;
    int _cycle = 1;
};

} // namespace veldrane
