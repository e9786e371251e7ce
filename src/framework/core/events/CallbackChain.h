#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// Callbacks that are run together, in order. They may change or destroy the chain while it runs.
class CallbackChain {
public:
    using Callback = std::function<void()>;

    CallbackChain() = default;
    CallbackChain(const CallbackChain&) = delete;
    CallbackChain& operator=(const CallbackChain&) = delete;
    ~CallbackChain() { clearAll(); }

    void addCallback(Callback callback, bool removeOnExecute = false, std::optional<std::string> tag = {});
    int getNumCallbacks() const { return static_cast<int>(_entries->size()); }
    void printInfo() const;
    void clearAll();

    /// Runs the callbacks that are in the chain now; one that throws does not stop the others. If any did while the
    /// tutorial is active, the tutorial shows its error and the messages are returned.
    std::optional<std::string> executeAll();

private:
    struct Entry {
        Callback func;
        bool removeMe;
        std::optional<std::string> tag;
    };
    using Entries = std::vector<std::shared_ptr<const Entry>>;

    static void run(const Entry& entry, std::vector<std::string>& failures);
    static void removeSpent(Entries& entries, const Entries& executed);

    std::shared_ptr<Entries> _entries = std::make_shared<Entries>();
};

} // namespace veldrane
