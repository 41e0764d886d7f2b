#pragma once

#include <string>
#include <vector>

// Where the walk of a chosen project folder starts. The walker never follows links, so a chosen
// folder that is itself a link is resolved here, once, before the walk: into the home folder it
// is looked in at its real path (every row then names real paths, and nothing is removed
// through the link); anywhere else it is not looked in, since the path guard would refuse every
// row there.
namespace tidra::ProjectRoot {

enum class Reach {
    // Not a link: walked as given (missing or not a folder, it contributes nothing).
    asGiven,
    // A link to a folder in the home folder: walked at `path`, its real path.
    followed,
    // A link to a folder outside the home folder, real path `path`: not walked.
    outsideHome,
    // A link that leads to no folder (dangling, a loop, a file): not walked.
    nowhere,
};

struct Resolved {
    Reach reach = Reach::asGiven;
    // The folder walked, or for `outsideHome` the folder the link leads to; empty for `nowhere`.
    std::string path;
    bool operator==(const Resolved&) const = default;
};

// `home` is compared by its real path, so a home folder reached through a link counts as itself.
Resolved resolve(const std::string& root, const std::string& home);

// The folders to walk for `roots`, in order: links resolved as above, the ones not looked in left out.
std::vector<std::string> walked(const std::vector<std::string>& roots, const std::string& home);

} // namespace tidra::ProjectRoot
