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
// folder's own, or a folder above it that user-dirs names): as written when it is missing or
// leads nowhere; nothing, with `target` set, when it leads out of the home folder. A link back
// to the home folder itself stays as written, and so gives nothing: the home is no folder of
// documents to compare as a whole.
std::optional<std::string> placeOf(const std::string& home, const std::string& realHome, const std::string& folder,
                                   std::string& target) {
    if (realHome.empty() || !sys::FileStatus::of(home + "/" + folder)) return folder;
    const auto real = sys::realPath(home + "/" + folder);
    if (!real || *real == realHome) return folder;
    if (sys::PathText::isInside(*real, realHome)) return real->substr(realHome.size() + 1);
    target = *real;
    return std::nullopt;
}

} // namespace

Places of(const std::string& home) {
    const std::string realHome = sys::realPath(home).value_or(std::string());
    std::vector<std::string> places;
    Places found;
    for (const auto& folder : sys::UserFolders::all(home)) {
        std::string target;
        if (auto place = placeOf(home, realHome, folder, target)) places.push_back(std::move(*place));
        else found.outside.push_back({home + "/" + folder, std::move(target)});
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& place = places[i];
        const bool seen = std::find(places.begin(), places.begin() + std::ptrdiff_t(i), place) != places.begin() + std::ptrdiff_t(i);
        const auto holds = [&](const std::string& other) { return sys::PathText::isInside(place, other); };
        if (!seen && std::ranges::none_of(places, holds)) found.inside.push_back(home + "/" + place);
    }
    return found;
}

} // namespace tidra::LinkedFolders
