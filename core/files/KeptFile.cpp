/*
 * Checks, just before a copy goes, that the kept file still stands for it. holdsCopy opens both
 * files without following links and checks that each is a regular file of the expected length. It
 * also checks that they are two distinct files, then compares their bytes chunk by chunk.
 * isUnchanged compares a photo's current identity and modification time with the recorded ones.
 */
#include "files/KeptFile.h"

#include "platform/FileDetails.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tidra::KeptFile {
namespace {

// Non-blocking and without following a link: a FIFO or a link swapped in is no file of a set.
bool openAs(sys::UniqueFd& fd, const std::string& path, std::int64_t length, struct stat& status) {
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    // A length other than the recorded one counts as changed without any reading.
    return fd.ok() && ::fstat(fd.fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == length;
}

// Reads up to `size` bytes, retrying interrupted and short reads: the bytes read, or -1.
ssize_t fill(int fd, unsigned char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const auto n = ::read(fd, buffer + got, size - got);
        // An interrupted read is tried again; any other error gives -1.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

bool sameContent(int a, int b) {
    constexpr std::size_t chunk = 1 << 17;
    std::vector<unsigned char> left(chunk), right(chunk);
    for (;;) {
        const auto gotLeft = fill(a, left.data(), chunk);
        const auto gotRight = fill(b, right.data(), chunk);
        // Byte counts that differ between the two, as when one file ends first, mean different
        // content.
        if (gotLeft < 0 || gotLeft != gotRight || std::memcmp(left.data(), right.data(), std::size_t(gotLeft)) != 0)
            return false;
        // Both files reached their end together with every chunk equal.
        if (gotLeft == 0) return true;
    }
}

} // namespace

bool holdsCopy(const std::string& kept, const std::string& copy, std::int64_t length) {
    sys::UniqueFd keptFd(-1), copyFd(-1);
    struct stat keptStatus {}, copyStatus {};
    if (!openAs(keptFd, kept, length, keptStatus) || !openAs(copyFd, copy, length, copyStatus)) return false;
    // The same device and inode mean two names of one file, so moving the copy would take the data
    // with it.
    if (keptStatus.st_dev == copyStatus.st_dev && keptStatus.st_ino == copyStatus.st_ino) return false;
    return sameContent(keptFd.fd, copyFd.fd);
}

bool isUnchanged(const SimilarPhoto& photo) {
    const auto details = sys::FileDetails::of(photo.path);
    if (!details || !details->isRegular) return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(details->modifiedNanoseconds)));
    return CloneID::ownIdentity(details->device, details->inode) == photo.identity && modified == photo.modified;
}

} // namespace tidra::KeptFile
