#pragma once

#include "performance/ProcessGroup.h"
#include "performance/ProcessSnapshot.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

// The rows `ProcessGroups::describe` made of a sampler's processes, and the names of the programs
// they are the roots of, kept from one reading to the next: most processes run the same command
// in the same folder for life, and summing up a command line at every reading cost more than
// grouping. A process is known by its pid and start time, so a reused pid is described afresh,
// and a row is made again when anything it is made of changed.
// Holds the processes of the latest reading only. Not shareable between threads.
class ProcessDescriptions {
public:
    // The row of `p` with its folder written from `home`. A process without a start time cannot
    // be told from a later one of the same pid: it is described afresh and not kept.
    ProcessGroup::Process of(const ProcessSnapshot& p, const std::string& home);
    // `ProcessGroups::programName` of `root`, kept with its row.
    std::string programName(const ProcessSnapshot& root, const std::string& home);
    // Ends a reading: forgets every process not asked about since the previous end.
    void endReading();
    // How many processes are kept.
    std::size_t size() const { return kept_.size() + asked_.size(); }

private:
    struct Key {
        pid_t pid = 0;
        std::chrono::system_clock::time_point started;
        auto operator<=>(const Key&) const = default;
    };
    // What a row is made of, and the row.
    struct Entry {
        std::string path;
        std::string name;
        // The arguments in one text, each its length (8 bytes) and its bytes: a long command
        // line is kept in one allocation rather than one an argument.
        std::string arguments;
        std::optional<std::string> folder;
        ProcessGroup::Process row;
        // Made when the process is first asked for as a program's root.
        std::optional<std::string> programName;

        bool isOf(const ProcessSnapshot& p) const;
    };
    using Entries = std::map<Key, Entry>;

    Entry& described(const ProcessSnapshot& p, const std::string& home);
    // Forgets every row when the home changes: rows write their folders from it.
    void use(const std::string& home);

    // The previous reading's rows, and those asked for since it ended.
    Entries kept_;
    Entries asked_;
    std::string home_;
};

} // namespace tidra
