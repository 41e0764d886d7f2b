#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Model checkpoints kept in cache folders: tens of megabytes to gigabytes to download again,
// so a cache holding them is never cleaned by default, whatever its name.
namespace tidra::ModelWeights {

// Quantized checkpoints go down to about 30 MB; other cache data in ".bin" files stays well
// below this.
inline constexpr std::int64_t smallestBinWeights = 10'000'000;

// True for a checkpoint by its name (letter case ignored): ".pt", ".pth", ".ckpt",
// ".safetensors", ".gguf", ".onnx", Keras' ".h5" and ".keras", ".tflite", NumPy's ".npz", the
// parts of a TensorFlow SavedModel or checkpoint ("saved_model.pb", "saved_model.pbtxt", shards
// named "….data-00000-of-00001"), and a ".bin" of at least `smallestBinWeights` bytes or whose
// name says it is a model ("pytorch_model.bin", "ggml-tiny.bin"). `bytes` is only read for
// ".bin" names.
bool isWeightsFile(std::string_view name, std::int64_t bytes);

// True when any of the paths is, or holds at any depth on its own volume, a weights file.
// Stops at the first one found. A symbolic link is judged by its own name and, for a ".bin",
// by the size of the file it leads to (model hubs keep checkpoints as links to hashed blobs);
// links to folders are not followed. Unreadable folders are passed.
bool heldIn(const std::vector<std::string>& paths);

} // namespace tidra::ModelWeights
