#pragma once

#include <functional>
#include <string>

namespace tidra::test::MadeFiles {

// Puts at `path` the file that `make` writes there, made once for every test process that asks
// for the same `key` of the same `maker` and copied from the store after that. `maker` names
// what makes the files (its code, the versions of the libraries it calls) and `key` all else
// that the file is made of. The store keeps one maker's files: those of any other, left by an
// earlier build, go when a process first asks. It is the folder TIDRA_MADE_FILES names, or else
// the build's temporary folder, which its test run removes at its end (tests/CMakeLists.txt);
// the Release and the sanitizer suites share one when the test command names it. Without a
// store the file is made each time; an exception from `make` leaves the store as it was.
void put(const std::string& maker, const std::string& key, const std::string& path, const std::function<void()>& make);

// The contents of the file at `path` as a short key, for files made of other files.
std::string contentKey(const std::string& path);

} // namespace tidra::test::MadeFiles
