/*
 * Holds one descriptor opened read-only, not through links and without blocking. open also checks
 * with fstat that the file is regular and records its size. Both read forms loop over pread at
 * absolute offsets, so reads at different offsets need no seek.
 */
#include "platform/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tidra::sys {

FileReader::~FileReader() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool FileReader::open(const std::string& path, bool sequential) {
    // Anything but a regular file (a device that never ends) is refused.
    if (!openUnmeasured(path, false)) return false;
    struct stat st{};
    // When fstat fails or the file is not regular, the descriptor stays with the reader and the
    // destructor closes it.
    if (::fstat(descriptor_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size_ = std::int64_t(st.st_size);
    if (sequential) ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool FileReader::openUnmeasured(const std::string& path, bool sequential) {
    // Non-blocking so that a FIFO swapped in since the listing cannot hang the open.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor_ < 0) return false;
    if (sequential) ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

std::int64_t FileReader::read(std::int64_t offset, unsigned char* buffer, std::size_t size) {
    return read(offset, buffer, size, size);
}

std::int64_t FileReader::read(std::int64_t offset, unsigned char* buffer, std::size_t size, std::size_t enough) {
    std::size_t done = 0;
    // Each pread asks for everything still missing, but the loop stops once `enough` bytes are in.
    // Example: with size 4097 and enough 4096 on a 4096-byte file, one pread returns 4096 and no
    // second read is made.
    while (done < std::min(enough, size)) {
        const ssize_t got = ::pread(descriptor_, buffer + done, size - done, off_t(offset) + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // A read of zero bytes means the file ends here; the short count is returned, not an
        // error.
        if (got == 0) break;
        done += std::size_t(got);
    }
    return std::int64_t(done);
}

} // namespace tidra::sys
