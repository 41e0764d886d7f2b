#include "support/MadeFiles.h"

#include "support/FileProbe.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tidra::test::MadeFiles {
namespace {

namespace fs = std::filesystem;

std::string hex(std::size_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016zx", value);
    return text;
}

// A folder of the store's own making: a maker's, named by its hash. Nothing else in a folder
// someone named goes.
bool ofAMaker(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos && entry.is_directory();
}

// The folder keeping the files of `maker`, the others' gone; empty when there is none.
fs::path store(const std::string& maker) {
    std::error_code error;
    const char* named = std::getenv("TIDRA_MADE_FILES");
    const fs::path root = named && *named ? fs::path(named) : fs::path(TIDRA_MADE_FILES_DEFAULT);
    if (root.empty()) return {};
    const fs::path folder = root / hex(std::hash<std::string>{}(maker));
    if (!error && !fs::exists(folder, error)) {
        for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
            if (ofAMaker(*entry)) fs::remove_all(entry->path(), error);
        error.clear();
    }
    if (!error) fs::create_directories(folder, error);
    return error ? fs::path() : folder;
}

// Written under a name of its own first, so that a process reading the store never meets half
// a file, whichever other processes make the same one at the same time.
void keep(const std::string& path, const fs::path& kept) {
    static std::atomic<unsigned> count;
    fs::path writing = kept;
    writing += ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    std::error_code error;
    if (fs::copy_file(path, writing, error)) fs::rename(writing, kept, error);
    if (error) fs::remove(writing, error);
}

} // namespace

void put(const std::string& maker, const std::string& key, const std::string& path,
         const std::function<void()>& make) {
    const fs::path folder = store(maker);
    const fs::path kept = folder.empty() ? fs::path() : folder / hex(std::hash<std::string>{}(key));
    std::error_code error;
    if (!kept.empty() && fs::copy_file(kept, path, fs::copy_options::overwrite_existing, error)) return;
    make();
    if (!kept.empty()) keep(path, kept);
}

std::string contentKey(const std::string& path) {
    const std::string bytes = readFile(path);
    return hex(std::hash<std::string>{}(bytes)) + "-" + std::to_string(bytes.size());
}

} // namespace tidra::test::MadeFiles
