/*
 * Keeps the document and cache directories, and finds content files by name on an ordered list of
 * search paths. The order is settled when a path is added, so a lookup walks from the front and
 * stops at the first hit. Each path tries the name as a relative path first, and then an index of
 * bare names that it gets on its first miss. Content names must pass the check in Files before
 * they are joined to a directory.
 */
#include "platform/storage/FileManager.h"

#include "base/Log.h"
#include "platform/app/Process.h"
#include "platform/device/Device.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <memory>
#include <set>

namespace veldrane::platform {
namespace {

std::uint64_t sizeOfTree(const std::string& directory) {
    std::uint64_t total = 0;
    // A file that disappears between the listing and the measuring counts as 0.
    for (const std::string& path : files::listRecursively(directory))
        total += files::size(directory + "/" + path).value_or(0);
    return total;
}

using Index = std::unordered_map<std::string, std::string>;

Index makeIndex(const std::string& directory) {
    Index index;
    for (const std::string& path : files::listRecursively(directory))
        if (const auto slash = path.rfind('/'); slash != std::string::npos)
            index.emplace(path.substr(slash + 1), path);
    return index;
}

/// The files that the client was installed with do not change while it runs, so the index of a folder among them is
/// made once and kept across restarts; any other folder is indexed afresh.
std::shared_ptr<const Index> indexOf(const std::string& directory) {
    const std::string& install = Process::Current().directories.install;
    // The added separator keeps a sibling out: with "/app" as the install directory, "/app2/data"
    // is not inside it.
    if (install.empty() || !directory.starts_with(install + "/"))
        return std::make_shared<const Index>(makeIndex(directory));
    static std::unordered_map<std::string, std::shared_ptr<const Index>> installed;
    std::shared_ptr<const Index>& kept = installed[directory];
    if (!kept)
        kept = std::make_shared<const Index>(makeIndex(directory));
    return kept;
}

} // namespace

FileManager::FileManager() {
    useDirectories("");
    if (const std::string& install = Process::Current().directories.install; !install.empty())
        addSearchPath(install + "/content/bundled", SearchPathKind::Bundled);
}

void FileManager::useDirectories(const std::string& suffix) {
    // Key/value files are named by appending to the cache directory's own name, so it sits one level down.
    const Directories& roots = Process::Current().directories;
    _documentDirectory = roots.data + "/documents" + suffix;
    _cacheDirectory = roots.cache + "/files" + suffix;
    for (const std::string& directory : {_documentDirectory, _cacheDirectory})
        if (const FileResult result = files::createDirectory(directory); !result)
            log::error("Cannot create the directory %s: %s", directory, result.error);
}

bool FileManager::setRootPrefix(std::string_view prefix) {
    const std::optional<std::string> suffix = files::pathFor("", prefix);
    if (!suffix) {
        log::warning("Refusing the root prefix '%s'", prefix);
        return false;
    }
    // Reached only with an accepted prefix, so a refusal leaves both directories as they were. The
    // paths are built from the roots again, so a second prefix replaces the first and does not
    // nest in it.
    useDirectories(*suffix);
    return true;
}

std::optional<FileSystemAttributes> FileManager::getFileSystemAttributes() const {
    struct statvfs volume{};
    if (statvfs(_documentDirectory.c_str(), &volume) != 0)
        return std::nullopt;
    const Directories& roots = Process::Current().directories;
    // The counts are in units of f_frsize, and are widened first because the product can exceed 32
    // bits: 2,000,000 blocks of 4096 bytes are 8,192,000,000. f_bavail leaves out the blocks that
    // are reserved for privileged users.
    return FileSystemAttributes{.freeStorage = std::uint64_t{volume.f_bavail} * volume.f_frsize,
                                .totalStorage = std::uint64_t{volume.f_blocks} * volume.f_frsize,
                                .storageUsedByApp = sizeOfTree(roots.data) + sizeOfTree(roots.cache),
                                .totalMemory = Device::GetInstance().description().totalMemory};
}

void FileManager::addSearchPath(std::string directory, SearchPathKind kind) {
    // Drops the old entry along with its index, so that a directory is listed once.
    removeSearchPath(directory);
    // Finds the first entry of the same or an earlier kind, which keeps later kinds in front and
    // the newest first within a kind. With an Override, a Downloaded and a Bundled path in the
    // list, a new Downloaded one goes in second.
    const auto place = std::find_if(_searchPaths.begin(), _searchPaths.end(),
                                    [kind](const SearchPath& path) { return path.kind <= kind; });
    _searchPaths.insert(place, {.directory = std::move(directory), .kind = kind, .index = nullptr});
}

void FileManager::removeSearchPath(std::string_view directory) {
    std::erase_if(_searchPaths, [directory](const SearchPath& path) { return path.directory == directory; });
}

std::optional<std::string> FileManager::SearchPath::find(const std::string& name) const {
    if (std::string path = directory + "/" + name; files::isFile(path))
        return path;
    if (!index)
        index = indexOf(directory);
    // The keys hold no separator, so a name with a folder in it can match only as a relative path
    // above.
    const auto found = index->find(name);
    if (found == index->end())
        return std::nullopt;
    std::string path = directory + "/" + found->second;
    // The index may be older than the folder, so the file is looked for again before its path is
    // given out.
    return files::isFile(path) ? std::optional(std::move(path)) : std::nullopt;
}

std::optional<std::string> FileManager::findContent(std::string_view name) const {
    if (!files::isSafeRelativePath(name))
        return std::nullopt;
    const std::string wanted(name);
    for (const SearchPath& searchPath : _searchPaths)
        if (auto path = searchPath.find(wanted))
            return path;
    return std::nullopt;
}

std::optional<std::string> FileManager::readContent(std::string_view name) const {
    const std::optional<std::string> path = findContent(name);
    return path ? files::read(*path) : std::nullopt;
}

std::vector<std::string> FileManager::listContent(std::string_view folder) const {
    if (!files::isSafeRelativePath(folder))
        return {};
    const std::string prefix = std::string(folder) + "/";
    // A name that exists on several search paths appears once; readContent then picks the copy
    // that is nearest the front.
    std::set<std::string> names;
    for (const SearchPath& searchPath : _searchPaths)
        for (const std::string& path : files::listRecursively(searchPath.directory + "/" + prefix))
            names.insert(prefix + path);
    return {names.begin(), names.end()};
}

} // namespace veldrane::platform
