/*
 * Finds the package behind a system app's desktop entry and its disk size, asking each package
 * manager in its own way: dpkg-query through the runner for package entries, snapd's revision link
 * and file for snaps, and a measurement of the active deployment for Flatpaks. `of` picks the
 * helper by the app's kind. Each helper returns nothing at the first step that fails, so a caller
 * gets a whole figure or none.
 */
#include "apps/SystemAppSizes.h"

#include "fs/SizeScanner.h"
#include "platform/FileAccess.h"
#include "platform/PathText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>

namespace tidra::SystemAppSizes {
namespace {

using namespace std::chrono_literals;

std::optional<std::string> ask(const LinuxApps::Runner& run, const std::string& tool,
                               const std::vector<std::string>& arguments) {
    // LC_ALL=C keeps the tool's output in its untranslated form, which owner's "diversion by " and
    // ": path" matching rely on; each call may take up to 20 seconds.
    const auto output = run(tool, arguments, {{"LC_ALL", "C"}}, 20s);
    if (!output || !output->succeeded()) return std::nullopt;
    return output->standardOutput;
}

// "code: /usr/share/applications/code.desktop" names the owner; "a, b: path" several, of
// which the first will do; a "diversion by" line names none.
std::optional<std::string> owner(const std::string& listing, const std::string& path) {
    const std::string tail = ": " + path;
    for (std::size_t start = 0; start < listing.size();) {
        auto end = listing.find('\n', start);
        if (end == std::string::npos) end = listing.size();
        const std::string line = listing.substr(start, end - start);
        start = end + 1;
        // The tail starts with ": ", so only a line for exactly this path matches: a line for
        // "<path>.bak" does not end with it.
        if (!line.ends_with(tail) || line.starts_with("diversion by ")) continue;
        const std::string packages = line.substr(0, line.size() - tail.size());
        const std::string first = packages.substr(0, packages.find(", "));
        // For "code, code-insiders: path" the first is "code"; a first part holding a space is no
        // package name and the line is passed over.
        if (!first.empty() && first.find(' ') == std::string::npos) return first;
    }
    return std::nullopt;
}

std::optional<Package> dpkgPackage(const InstalledApp& app, const Places& places, const LinuxApps::Runner& run) {
    const auto listing = ask(run, places.dpkgQuery, {"--search", "--", app.path});
    const auto package = listing ? owner(*listing, app.path) : std::nullopt;
    if (!package) return std::nullopt;
    const auto size = ask(run, places.dpkgQuery, {"--show", "--showformat=${Installed-Size}", "--", *package});
    std::int64_t kib = 0;
    if (!size || size->empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), kib);
    // The number must fill the output, bar one trailing newline, and be positive; "2048" KiB gives
    // 2,097,152 bytes.
    if (error != std::errc() || (end != size->data() + size->size() && *end != '\n') || kib <= 0) return std::nullopt;
    return Package{"dpkg:" + *package, kib * 1024};
}

// A snap's desktop entry is "<name>_<app>.desktop".
std::optional<Package> snapPackage(const InstalledApp& app, const Places& places) {
    const std::string entry(sys::PathText::lastComponent(app.path));
    const auto underscore = entry.find('_');
    // An underscore at the start leaves no snap name.
    if (underscore == std::string::npos || underscore == 0) return std::nullopt;
    const std::string name = entry.substr(0, underscore);
    char revision[PATH_MAX];
    // readlink does not end the text with a zero, so its length bounds it; a link reading "42"
    // gives "<snaps>/<name>_42.snap".
    const auto length = ::readlink((places.snapMounts + "/" + name + "/current").c_str(), revision, sizeof revision);
    if (length <= 0) return std::nullopt;
    struct stat st {};
    const std::string file = places.snaps + "/" + name + "_" + std::string(revision, std::size_t(length)) + ".snap";
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Package{"snap:" + name, std::int64_t(st.st_size)};
}

std::optional<Package> flatpakPackage(const InstalledApp& app) {
    // The resolved deployment folder is the package's name, so apps sharing one deployment count
    // it once in a total.
    const auto active = sys::realPath(app.path + "/current/active");
    if (!active) return std::nullopt;
    const auto measured = SizeScanner::measure({*active}, [] { return false; });
    return measured.bytes > 0 ? std::optional(Package{*active, measured.bytes}) : std::nullopt;
}

} // namespace

std::optional<Package> of(const InstalledApp& app, const Places& places, const LinuxApps::Runner& run) {
    switch (app.kind) {
    case AppKind::systemPackage: return dpkgPackage(app, places, run);
    case AppKind::snap: return snapPackage(app, places);
    case AppKind::systemFlatpak: return flatpakPackage(app);
    default: return std::nullopt;
    }
}

} // namespace tidra::SystemAppSizes
