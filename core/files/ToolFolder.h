#pragma once

#include <string_view>

namespace tidra {
struct BulkFolder;
}

// Folders a tool keeps for itself among the person's files: a bare git repository (HEAD
// beside objects/ and refs/, the way git itself knows one), an OSTree repository such as
// Flatpak's store (its config file beside objects/ and refs/), an app or runtime Flatpak
// deployed from it (a "deploy" file and "metadata" beside files/), a container store of
// podman, buildah or CRI-O (containers/storage: its storage.lock beside "<driver>-layers/"), and
// a Python environment (pyvenv.cfg at its top, or a conda-meta folder, conda's mark of an
// environment). Their files look like anyone's, and repeat from one clone, deployment, layer or
// environment to the next, but taking one away breaks the repository, the app, the image or
// the environment, and a deployed file hard-linked to its store object frees nothing. A working
// copy's own data sits in ".git", which the searches pass over by name.
namespace tidra::ToolFolder {

// Collects what a folder's entries show, one entry at a time, in any order.
class Signs {
public:
    void note(std::string_view name, bool isDirectory);
    bool keptByATool() const;

private:
    bool head_ = false;
    bool config_ = false;
    bool objects_ = false;
    bool refs_ = false;
    bool deploy_ = false;
    bool metadata_ = false;
    bool files_ = false;
    bool storageLock_ = false;
    bool layers_ = false;
    bool environment_ = false;
};

// Whether the folder a walk hands over is one of them.
bool is(const BulkFolder& folder);

} // namespace tidra::ToolFolder
