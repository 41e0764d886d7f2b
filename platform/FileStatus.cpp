/*
 * Reads one file's status with statx, never following a symbolic link or triggering an automount,
 * and copies the result into a FileStatus. `of` and `at` share one path: `of` names the entry
 * relative to the working directory and discards the errno value. `deviceOf` reads only the device
 * of an open descriptor, through fstat.
 */
#include "platform/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace tidra::sys {
namespace {

// Asks for just the fields fromStatx reads; STATX_TYPE supplies the file-type bits of stx_mode.
constexpr unsigned statusFields = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BLOCKS | STATX_MTIME | STATX_CTIME;
constexpr int noFollow = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;

FileStatus::Type typeOfMode(unsigned mode) {
    if (S_ISREG(mode)) return FileStatus::Type::regular;
    if (S_ISDIR(mode)) return FileStatus::Type::directory;
    if (S_ISLNK(mode)) return FileStatus::Type::symlink;
    return FileStatus::Type::other;
}

FileStatus fromStatx(const struct statx& st) {
    FileStatus status;
    status.type = typeOfMode(st.stx_mode);
    status.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    status.inode = st.stx_ino;
    status.linkCount = st.stx_nlink;
    // stx_blocks always counts 512-byte units, whatever the file system's block size: 8 blocks
    // give 4096 bytes.
    status.allocatedBytes = std::int64_t(st.stx_blocks) * 512;
    status.modified = st.stx_mtime.tv_sec;
    // Unlike `modified`, the ctime keeps its nanoseconds: 1 s and 5 ns give 1000000005.
    status.changed = std::int64_t(st.stx_ctime.tv_sec) * 1'000'000'000 + st.stx_ctime.tv_nsec;
    return status;
}

} // namespace

std::optional<FileStatus> FileStatus::of(const std::string& path) {
    // The errno value lands in a local and is dropped, so `of` can only answer nothing on failure.
    int error = 0;
    return at(AT_FDCWD, path.c_str(), error);
}

std::optional<FileStatus> FileStatus::at(int folder, const char* name, int& error) {
    struct statx st{};
    if (::statx(folder, name, noFollow, statusFields, &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    return fromStatx(st);
}

std::optional<std::uint64_t> FileStatus::deviceOf(int descriptor) {
    struct stat st{};
    if (::fstat(descriptor, &st) != 0) return std::nullopt;
    return std::uint64_t(st.st_dev);
}

} // namespace tidra::sys
