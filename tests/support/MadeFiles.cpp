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

// Empty when there is no folder to keep the files in.
fs::path store() {
    std::error_code error;
    const char* named = std::getenv("TIDRA_MADE_FILES");
    const fs::path folder = named && *named ? fs::path(named) : fs::read_symlink("/proc/self/exe", error).parent_path() / "made-files";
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

void put(const std::string& key, const std::string& path, const std::function<void()>& make) {
    const fs::path folder = store();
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
