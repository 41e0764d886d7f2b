/*
 * Builds the cleanup catalog: `build` hands one Builder to each step in turn, and each step offers
 * paths through `add`. `add` keeps the existing candidates, claims but drops those used by PATH or
 * leading out of the home folder through a link, then claims the rest and pushes one item whose
 * action is chosen by `makeAction`. The `claimed` list grows as steps run, so a step's `isClaimed`
 * checks see every earlier step's claims and the order of steps matters. A stable sort by category
 * ends the build.
 */
#include "cleanup/CleanupCatalog.h"

#include "cleanup/CatalogBuilders.h"
#include "cleanup/PathGuard.h"
#include "platform/FileAccess.h"
#include "platform/PathText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tidra::CleanupCatalog {
namespace {

// An empty list passes both all_of tests, so it never needs admin rights; a single failing path is
// enough to require them for the whole item.
bool needsAdmin(Builder::PathAction action, const std::vector<std::string>& paths) {
    switch (action) {
    case Builder::PathAction::removeContents:
        return !std::all_of(paths.begin(), paths.end(), sys::isWritable);
    case Builder::PathAction::remove:
        return !std::all_of(paths.begin(), paths.end(), sys::isDeletable);
    case Builder::PathAction::trash:
        break;
    }
    return false;
}

// Any value the switch does not return for, trash included, yields a Trash, so a value outside the
// three cases is moved to the Trash rather than erased.
CleanupAction makeAction(Builder::PathAction action, std::vector<std::string> paths) {
    switch (action) {
    case Builder::PathAction::remove:
        return CleanupAction::Delete{std::move(paths)};
    case Builder::PathAction::removeContents:
        return CleanupAction::DeleteContents{std::move(paths)};
    case Builder::PathAction::trash:
        break;
    }
    return CleanupAction::Trash{std::move(paths)};
}

using sys::PathText::isAtOrInside;

// The cleaner acts where the path leads, links resolved, and its path guard refuses whatever
// that is outside the home folder: offered, such a path would fail at every clean. Paths named
// outside the home folder are the administrator removal's, which judges them by its own list.
bool leadsOutOfHome(const std::string& path, const std::string& home, const std::string& realHome) {
    // Only paths textually below `home + "/"` are judged, so the home folder itself and paths
    // named elsewhere give false. For example, with home "/home/a" and "/home/a/cache" a link to
    // "/mnt/c", the normalized path is outside realHome and the path is left out.
    return path.starts_with(home + "/") && !sys::PathText::isInside(PathGuard::normalize(path), realHome);
}

} // namespace

// A path that does not resolve is never in use, and neither is a PATH folder or program that does
// not resolve. For example, with "/home/a/sdk/bin" on PATH, "/home/a/sdk" is in use. With no
// `programs`, only the PATH folders themselves are tested.
bool Builder::isUsedByPath(const std::string& path, const std::vector<std::string>& programs) const {
    const auto real = sys::realPath(path);
    if (!real) return false;
    const auto inside = [&](const std::string& entry) {
        const auto realEntry = sys::realPath(entry);
        return realEntry && isAtOrInside(*realEntry, *real);
    };
    return std::any_of(env.searchPath.begin(), env.searchPath.end(), [&](const std::string& folder) {
        return inside(folder) ||
               std::any_of(programs.begin(), programs.end(), [&](const auto& name) { return inside(folder + "/" + name); });
    });
}

std::vector<std::string> Builder::existing(const std::vector<std::string>& candidates) {
    std::vector<std::string> kept;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(kept), sys::entryExists);
    return kept;
}

bool Builder::add(const Entry& entry, PathAction action, const std::vector<std::string>& candidates) {
    auto kept = existing(candidates);
    // A home that does not resolve is compared as written.
    const std::string realHome = sys::realPath(env.home).value_or(env.home);
    const auto leftOut = [&](const std::string& path) {
        return isUsedByPath(path) || leadsOutOfHome(path, env.home, realHome);
    };
    // Claimed all the same, so no later builder offers a part of it.
    for (const auto& path : kept)
        if (leftOut(path)) claimed.push_back(path);
    // The left-out paths are claimed before they are erased, so the same test runs twice on each
    // of them.
    std::erase_if(kept, leftOut);
    // Returning here claims only the left-out paths and adds no item.
    if (kept.empty()) return false;
    const bool requiresAdmin = needsAdmin(action, kept);
    claimed.insert(claimed.end(), kept.begin(), kept.end());
    // The fields follow the order of CleanupItem; the last is left empty.
    items.push_back({entry.id, entry.title, entry.category, entry.consequence, entry.safety,
                     makeAction(action, std::move(kept)), requiresAdmin, entry.minimumBytesToShow, std::nullopt});
    return true;
}

// A linear scan over every claim, duplicates included. `path` must be at or inside the claim, not
// the other way round.
bool Builder::isClaimed(const std::string& path) const {
    return std::any_of(claimed.begin(), claimed.end(), [&](const std::string& c) {
        return isAtOrInside(path, c);
    });
}

// Filtering and sorting use bare names and the folder prefix is added afterwards, so the order is
// by name alone. A null `keep` keeps every entry.
std::vector<std::string> Builder::children(const std::string& folder, const std::function<bool(const std::string&)>& keep) {
    auto names = sys::folderEntries(folder).value_or(std::vector<std::string>{});
    if (keep) std::erase_if(names, [&](const std::string& name) { return !keep(name); });
    std::sort(names.begin(), names.end());
    for (auto& name : names) name = folder + "/" + name;
    return names;
}

// Built once, on first use; a function-local static is initialized only once even when builds run
// at once.
const std::map<std::string, std::string>& ideNames() {
    static const std::map<std::string, std::string> names{
        {"AndroidStudio", "Android Studio"}, {"IdeaIC", "IntelliJ IDEA CE"}, {"IntelliJIdea", "IntelliJ IDEA"},
        {"PyCharmCE", "PyCharm CE"},         {"PyCharm", "PyCharm"},         {"WebStorm", "WebStorm"},
        {"GoLand", "GoLand"},                {"CLion", "CLion"},             {"Rider", "Rider"},
        {"RubyMine", "RubyMine"},            {"DataGrip", "DataGrip"},       {"PhpStorm", "PhpStorm"},
        {"RustRover", "RustRover"},          {"Fleet", "Fleet"},
    };
    return names;
}

const std::set<std::string>& installerExtensions() {
    // Linux packages and installers too; not AppImage, which is usually the app itself.
    static const std::set<std::string> extensions{"dmg", "pkg", "xip", "iso", "deb", "rpm",
                                                  "snap", "flatpak", "flatpakref", "run"};
    return extensions;
}

// For example, "com.app.helper" is taken by "com.app" because the character after the prefix is
// '.', but "com.apple" is not, since its next character is 'l'.
bool isTaken(const std::string& id, const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& e) {
        return id == e || (id.size() > e.size() && id.starts_with(e) && id[e.size()] == '.');
    });
}

// Later steps see what earlier ones claimed, so moving a step changes what each one may offer.
const std::vector<Step>& builderOrder() {
    static const std::vector<Step> steps{xcode,       android,  javascript,   flutter,   developerTools,
                                         oldSettings, assistants, personalData, leftovers, deletedApps,
                                         downloads,   trash,    appCaches};
    return steps;
}

std::vector<CleanupItem> build(const CleanupEnvironment& env, const std::vector<Step>& steps) {
    // A fresh builder with no items and no claims, so two builds share no state.
    Builder builder{env, {}, {}};
    for (const auto& step : steps) step(builder);
    // Categories are ordered by their numeric value; the stable sort keeps the order in which
    // items were added within each category.
    std::stable_sort(builder.items.begin(), builder.items.end(), [](const CleanupItem& a, const CleanupItem& b) {
        return static_cast<int>(a.category) < static_cast<int>(b.category);
    });
    return std::move(builder.items);
}

std::vector<CleanupItem> items(const CleanupEnvironment& env) {
    return build(env, builderOrder());
}

} // namespace tidra::CleanupCatalog
