#pragma once

#include <chrono>
#include <optional>
#include <string>

// The shot a photo was made from, as its camera wrote it. Editors and resizers copy these tags
// into what they save, so photos of one stamp were all made from one shot, and the order of
// their files' modification times tells which was made after which.
namespace tidra::ShotStamp {

// The camera's make and model and the capture time, to the fraction of a second where the
// camera wrote one, as one text. Nothing for a file without a capture time, without both make
// and model, or that exiv2 cannot read. Safe from many threads.
std::optional<std::string> of(const std::string& path);
// As `of`, from a JPEG's first EXIF block alone, read with its header and not a byte further:
// cheap enough to ask of every photo before any is decoded. Nothing for any other file.
std::optional<std::string> ofJpegHeader(const std::string& path);

// The capture time a stamp of `of` holds, to the second, read as the local wall-clock time the
// camera wrote; nothing where it does not parse as one.
std::optional<std::chrono::system_clock::time_point> takenAt(const std::string& stamp);

// Files of one shot written more than this apart were made one after the other: a copy is made
// some time after the photo it is made of, where copying a folder writes its files moments
// apart, in no order of their own.
inline constexpr auto madeApart = std::chrono::minutes(1);

// A photo's stamp (as `of` gives it), if any, and when its file was last written.
struct Written {
    std::optional<std::string> stamp;
    std::chrono::system_clock::time_point at;
};

enum class Made { unknown, earlier, later };

// Whether the photo written as `a` was made earlier or later than the one written as `b`, as far
// as their files tell: only where both carry one stamp and were written more than `madeApart`
// apart; unknown otherwise.
Made whenMade(const Written& a, const Written& b);

} // namespace tidra::ShotStamp
