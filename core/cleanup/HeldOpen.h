#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tidra {

// The files processes hold open at or below some paths, read just before another program
// removes them (a tool Tidra runs, rm as root), whose unlinks Tidra cannot count one by one as
// SafeRemove does. A file unlinked while a process holds it keeps its blocks until that process
// closes it: measured gone, yet not freed. Only processes whose descriptors this user may read
// are seen, as by the removal that counts its own unlinks.
class HeldOpen {
public:
    // Reads which regular files with a name at or below `paths` are held open now. A path that
    // is not there holds nothing.
    explicit HeldOpen(const std::vector<std::string>& paths, std::string procRoot = "/proc");

    // What a removal between a measuring `before` this reading and one `after` it took off the
    // disk: the bytes measured gone, less those of the files read here that have no name left
    // yet are still held open (the processes are read again). Never below 0.
    std::int64_t gainBetween(std::int64_t before, std::int64_t after) const;

private:
    std::string procRoot_;
    // Allocated bytes by (device, inode).
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::int64_t> files_;
};

} // namespace tidra
