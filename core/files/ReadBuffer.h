#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tidra {

// A read buffer owned by one call and sized to what that call reads, so a search keeps
// nothing allocated once it returns and a small file never costs a whole chunk. Its bytes
// start undefined: pages never read into are never touched.
class ReadBuffer {
public:
    // The largest whole-file read. Files compared side by side are compared while their chunks
    // still sit in the core's cache, and buffers this size come from the heap, reused from set
    // to set, where buffers at the allocator's mapping threshold were mapped and faulted in
    // afresh for every set. Reads twice this size made comparing 200 files of one length cost
    // half as much CPU again.
    static constexpr std::int64_t chunk = 65'536;

    explicit ReadBuffer(std::int64_t size)
        : size_(std::max<std::int64_t>(size, 1)), data_(std::make_unique_for_overwrite<unsigned char[]>(std::size_t(size_))) {}

    unsigned char* data() const { return data_.get(); }
    std::int64_t size() const { return size_; }

private:
    std::int64_t size_;
    std::unique_ptr<unsigned char[]> data_;
};

} // namespace tidra
