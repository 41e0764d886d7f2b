#include "files/LinkedFolders.h"

#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <optional>

namespace tidra::LinkedFolders {
namespace {

// The folder's place relative to the home folder with every link on the way followed (the
// folder's own, or one above it that user-dirs names): as written when it is missing or leads
// nowhere; nothing when it leads out of the home folder. A link back to the home folder itself
// stays as written, and so gives nothing: the home is no folder of documents to compare whole.
std::optional<std::string> placeOf(const std::string& home, const std::string& realHome, const std::string& folder) {
    if (realHome.empty() || !sys::FileStatus::of(home + "/" + folder)) return folder;
    const auto real = sys::realPath(home + "/" + folder);
    if (!real || *real == realHome) return folder;
    if (sys::PathText::isInside(*real, realHome)) return real->substr(realHome.size() + 1);
    return std::nullopt;
}

} // namespace

std::optional<std::string> inHome(const std::string& home, const std::string& folder) {
    const auto place = placeOf(home, sys::realPath(home).value_or(std::string()), folder);
    if (!place) return std::nullopt;
    return home + "/" + *place;
}

Places of(const std::string& home) {
    const std::string realHome = sys::realPath(home).value_or(std::string());
    std::vector<std::string> places;
    Places found;
    for (const auto& folder : sys::UserFolders::all(home)) {
        if (auto place = placeOf(home, realHome, folder)) places.push_back(std::move(*place));
        else found.outside.push_back(home + "/" + folder);
    }
    for (auto place = places.begin(); place != places.end(); ++place) {
        const bool seen = std::find(places.begin(), place, *place) != place;
        const auto holds = [&](const std::string& other) { return sys::PathText::isInside(*place, other); };
        if (!seen && std::ranges::none_of(places, holds)) found.inside.push_back(home + "/" + *place);
    }
    return found;
}

} // namespace tidra::LinkedFolders
