/*
 * Thin wrappers over the dynamic loader, plus the folder of the running executable, found by
 * resolving /proc/self/exe.
 */
#include "platform/LoadableModule.h"

#include "platform/FileAccess.h"

#include <dlfcn.h>

namespace tidra::sys::LoadableModule {

std::variant<void*, std::string> open(const std::string& path) {
    // Local, so that its symbols never answer for another library's.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    // dlerror holds the text of the latest loader failure and may be nullptr, hence the fallback.
    const char* reason = dlerror();
    return std::string(reason != nullptr ? reason : "cannot be opened");
}

void* symbol(void* handle, const char* name) { return dlsym(handle, name); }

std::string programFolder() {
    const auto path = realPath("/proc/self/exe");
    if (!path) return {};
    // Cuts at the last "/": "/opt/t/bin/t" gives "/opt/t/bin".
    return path->substr(0, path->rfind('/'));
}

} // namespace tidra::sys::LoadableModule
