#pragma once

#include <cstdint>

namespace tidra {

// Which file or folder an entry was when it was measured: (device, inode); 0 and 0 when it
// was not there.
struct EntryIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const EntryIdentity&) const = default;
};

} // namespace tidra
