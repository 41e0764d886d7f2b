#include "files/ImageModule.h"

#include "platform/LoadableModule.h"

// Defined where the module's code is linked in (the module itself, tests, benchmarks); the
// program's own binary leaves it null, or it would load every picture library at exec.
extern "C" const tidra::ImageModule::Entries tidra_image_entries __attribute__((weak));

namespace tidra::ImageModule {

Loaded open(const std::vector<std::string>& folders) {
    std::string first;
    for (const auto& folder : folders) {
        const auto opened = sys::LoadableModule::open(folder + "/" + fileName);
        if (const auto* reason = std::get_if<std::string>(&opened)) {
            if (first.empty()) first = *reason;
            continue;
        }
        const void* entries = sys::LoadableModule::symbol(std::get<void*>(opened), "tidra_image_entries");
        if (entries == nullptr) return {nullptr, folder + "/" + fileName + " has no picture decoders"};
        return {static_cast<const Entries*>(entries), {}};
    }
    return {nullptr, first.empty() ? std::string("no folder to look for ") + fileName + " in" : first};
}

const Loaded& load() {
    static const Loaded loaded = [] {
        if (&tidra_image_entries != nullptr) return Loaded{&tidra_image_entries, {}};
        const auto folder = sys::LoadableModule::programFolder();
        if (folder.empty()) return open({});
        return open({folder, folder + "/" + installedFolder});
    }();
    return loaded;
}

} // namespace tidra::ImageModule
