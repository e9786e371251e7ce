#pragma once

#include "base/Runtime.h"
#include "platform/storage/Files.h"

#include <memory>
#include <unordered_map>

namespace veldrane::platform {

/// A later kind hides the files of an earlier one; within a kind, the path added last wins.
enum class SearchPathKind { Bundled, Downloaded, Override };

/// Sizes in bytes.
struct FileSystemAttributes {
    std::uint64_t freeStorage = 0;
    std::uint64_t totalStorage = 0;
    std::uint64_t storageUsedByApp = 0;
    std::uint64_t totalMemory = 0;
};

/// The client's directories, and the search paths on which content files are found by name.
class FileManager final : public Singleton<FileManager> {
public:
    FileManager();

    /// Both exist, and neither ends in a separator.
    const std::string& getDocumentDirectory() const { return _documentDirectory; }
    const std::string& getCacheDirectory() const { return _cacheDirectory; }
    /// Moves both directories into a folder of that name. An unsafe name is refused.
    bool setRootPrefix(std::string_view prefix);

    std::optional<std::string> read(const std::string& path) const { return files::read(path); }
    FileResult write(const std::string& path, std::string_view contents) const { return files::write(path, contents); }
    bool fileExistsAtPath(const std::string& path) const { return files::isFile(path); }
    FileResult removeItemAtPath(const std::string& path) const { return files::remove(path); }
    std::optional<FileSystemAttributes> getFileSystemAttributes() const;

    /// `content/bundled` is there from the start. Adding a path again makes it the newest and looks at it afresh.
    void addSearchPath(std::string directory, SearchPathKind kind = SearchPathKind::Override);
    void removeSearchPath(std::string_view directory);

    /// The full path of a content file. `name` is a path relative to a search path, or the bare name of a file in any
    /// of its subfolders. A name that would lead out of the search paths finds nothing.
    std::optional<std::string> findContent(std::string_view name) const;
    std::optional<std::string> readContent(std::string_view name) const;
    /// The files below a content folder on all search paths, as sorted names for `readContent`.
    std::vector<std::string> listContent(std::string_view folder) const;

private:
    struct SearchPath {
        std::string directory;
        SearchPathKind kind;
        /// Bare name to relative path, made on first use.
        mutable std::shared_ptr<const std::unordered_map<std::string, std::string>> index;

        std::optional<std::string> find(const std::string& name) const;
    };

    void useDirectories(const std::string& suffix);

    std::string _documentDirectory;
    std::string _cacheDirectory;
    /// Searched from the front.
    std::vector<SearchPath> _searchPaths;
};

} // namespace veldrane::platform
