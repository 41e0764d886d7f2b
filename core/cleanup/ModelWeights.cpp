/*
 * Tells whether cleanup paths hold model checkpoints, judging files mostly by name. isWeightsFile
 * accepts known checkpoint extensions, TensorFlow SavedModel parts and shard names, and a ".bin"
 * only when it is large or named as a model. Only ".bin" names cost a stat call, through bytesOf.
 * heldIn checks each path's own name first, then walks it with BulkWalker; the shared found flag
 * ends both the walk and the loop over paths at the first match.
 */
#include "cleanup/ModelWeights.h"

#include "fs/BulkWalker.h"
#include "platform/PathText.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace tidra::ModelWeights {
namespace {

bool equalIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool endsWithIgnoringCase(std::string_view name, std::string_view tail) {
    // The length check keeps the pointer arithmetic below from stepping before the start of name.
    if (name.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), name.end() - std::ptrdiff_t(tail.size()), equalIgnoringCase);
}

bool containsIgnoringCase(std::string_view name, std::string_view part) {
    return std::search(name.begin(), name.end(), part.begin(), part.end(), equalIgnoringCase) != name.end();
}

bool isBin(std::string_view name) { return endsWithIgnoringCase(name, ".bin"); }

// TensorFlow writes variables and checkpoints in shards: "variables.data-00000-of-00001".
bool isTensorFlowShard(std::string_view name) {
    // Example: "variables.data-00000-of-00001" gives of = 20 and data = 9, so the runs checked are
    // "00000" and "00001". A missing marker, or an empty or non-digit run, gives false.
    const auto of = name.rfind("-of-");
    const auto data = name.rfind(".data-", of);
    if (of == std::string_view::npos || data == std::string_view::npos) return false;
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(name.substr(data + 6, of - data - 6)) && digits(name.substr(of + 4));
}

// The size of what the path leads to, links followed: a hub's "model.bin" is a link to a blob.
std::int64_t bytesOf(const std::string& path) {
    struct stat st {};
    // st_blocks counts 512-byte units, so this is the space allocated, not the length. A failed
    // stat or anything that is not a regular file gives 0, leaving such a ".bin" to be judged by
    // its name alone.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::int64_t(st.st_blocks) * 512 : 0;
}

} // namespace

bool isWeightsFile(std::string_view name, std::int64_t bytes) {
    static constexpr std::array<std::string_view, 10> extensions{".pt",   ".pth",  ".ckpt",   ".safetensors", ".gguf",
                                                                 ".onnx", ".h5",   ".keras",  ".tflite",      ".npz"};
    if (std::any_of(extensions.begin(), extensions.end(), [&](auto e) { return endsWithIgnoringCase(name, e); }))
        return true;
    if (name == "saved_model.pb" || name == "saved_model.pbtxt" || isTensorFlowShard(name)) return true;
    if (!isBin(name)) return false;
    // Example: "pytorch_model.bin" of 1 KB passes by its name, while "index.bin" of 5 MB fails
    // because it is under 10,000,000 bytes.
    return bytes >= smallestBinWeights || containsIgnoringCase(name, "model") || containsIgnoringCase(name, "ggml");
}

bool heldIn(const std::vector<std::string>& paths) {
    bool found = false;
    for (const auto& path : paths) {
        if (found) break;
        const auto name = sys::PathText::lastComponent(path);
        if (isWeightsFile(name, isBin(name) ? bytesOf(path) : 0)) return true;
        // Names alone need no status call; only a ".bin" is looked at for its size.
        BulkWalker::walk(
            path,
            [&](BulkFolder& folder) {
                for (const auto& entry : folder.entries) {
                    // Folders are left to the walker; a link to a folder measures 0 and is judged
                    // by its name.
                    if (entry.kind != BulkEntry::Kind::file && entry.kind != BulkEntry::Kind::symlink) continue;
                    const auto entryName = entry.nameView();
                    const auto bytes = isBin(entryName) ? bytesOf(folder.pathOf(entry)) : 0;
                    if (isWeightsFile(entryName, bytes)) found = true;
                }
                // Returning false once a match is found ends the walk early.
                return !found;
            },
            nullptr, BulkWalker::Field::none);
    }
    return found;
}

} // namespace tidra::ModelWeights
