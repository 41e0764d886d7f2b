#include "files/DuplicateFinder.h"

#include "files/FileTable.h"
#include "files/IdenticalContent.h"
#include "files/LinkedFolders.h"
#include "files/SearchMemory.h"
#include "files/UserFiles.h"
#include "platform/FileAccess.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <tuple>

namespace tidra::DuplicateFinder {
namespace {

constexpr std::int64_t comparingStride = 16;
constexpr std::int64_t confirmingStride = 16 << 20;
// Threads that read sets of few short files. Such sets cost calls, a few a file, and hardly
// any bytes: a hundred thousand of them took about as much CPU on two threads as on eight, or
// less, and less time than on one.
constexpr int shortSetWorkers = 2;

// Files of one length that may be identical: a range of the rows that sameLengthRows gives.
struct Set {
    std::int64_t length = 0;
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t files() const { return last - first; }
};

// Files of one set found identical by their whole content.
struct Match {
    std::size_t set = 0;
    // Indexes into the set's files.
    std::vector<std::size_t> members;
};

// Collects whole-content matches from parallel workers. They hand over indexes only: the
// groups are built on the calling thread once the reading is done, so that nothing the
// workers allocated outlives the search in their heaps.
class Confirmed {
public:
    void add(Match match) {
        const std::lock_guard lock(mutex_);
        matches_.push_back(std::move(match));
    }
    std::vector<Match> take() {
        const std::lock_guard lock(mutex_);
        return std::move(matches_);
    }

private:
    std::mutex mutex_;
    std::vector<Match> matches_;
};

// Counts what the workers read and reports it: Comparing while first blocks are read, then
// Confirming from the first time the bytes read pass a stride on, Comparing no longer, so that
// the stages do not go back however the sets' reads interleave. Reports are made outside the
// lock: a slow one never holds up the other workers.
class Tally {
public:
    Tally(const Progress& progress, std::int64_t files, std::int64_t bytes)
        : progress_(progress), files_(files), bytes_(bytes) {}

    void add(const IdenticalContent::RoundRead& read) {
        std::optional<Stage> comparing, confirming;
        {
            const std::lock_guard lock(mutex_);
            const auto compared = compared_ + read.firstReads;
            const auto bytesRead = bytesRead_ + read.bytes;
            if (bytesRead / confirmingStride != bytesRead_ / confirmingStride) {
                confirming = Confirming{bytesRead, bytes_};
                confirmingStarted_ = true;
            } else if (!confirmingStarted_ && (compared / comparingStride != compared_ / comparingStride ||
                                               (read.firstReads > 0 && compared == files_))) {
                comparing = Comparing{compared, files_};
            }
            compared_ = compared;
            bytesRead_ = bytesRead;
        }
        for (const auto& stage : {comparing, confirming})
            if (stage) report(*stage);
    }

    // Called once every worker is done.
    void finish() const { report(Confirming{bytesRead_, bytes_}); }

private:
    void report(const Stage& stage) const {
        if (progress_) progress_(stage);
    }

    const Progress& progress_;
    const std::int64_t files_;
    const std::int64_t bytes_;
    std::mutex mutex_;
    std::int64_t compared_ = 0;
    std::int64_t bytesRead_ = 0;
    bool confirmingStarted_ = false;
};

// The rows of `table` whose length another file shares, ordered by length. A file met twice
// (two roots overlapping, a bind mount) is one file, never a duplicate of itself: only its
// first row stays.
std::vector<std::uint32_t> sameLengthRows(const FileTable& table) {
    std::vector<std::uint32_t> rows;
    for (std::size_t row = 0; row < table.size(); ++row)
        if (table.length(row) > 0) rows.push_back(std::uint32_t(row));
    const auto identity = [&](std::uint32_t row) {
        const auto facts = table.facts(row);
        return std::tuple(facts.length, facts.device, facts.inode);
    };
    // Lengths decide most comparisons: the identity is looked up only between files of one length.
    std::sort(rows.begin(), rows.end(), [&](auto a, auto b) {
        if (table.length(a) != table.length(b)) return table.length(a) < table.length(b);
        return std::pair(identity(a), a) < std::pair(identity(b), b);
    });
    rows.erase(std::unique(rows.begin(), rows.end(), [&](auto a, auto b) { return identity(a) == identity(b); }),
               rows.end());
    const auto sameLength = [&](std::size_t i, std::size_t j) {
        return j < rows.size() && table.length(rows[i]) == table.length(rows[j]);
    };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if ((i > 0 && sameLength(i - 1, i)) || sameLength(i, i + 1)) rows[kept++] = rows[i];
    rows.resize(kept);
    rows.shrink_to_fit();
    return rows;
}

class Search {
public:
    Search(const std::string& home, const Progress& progress, const IsCancelled& isCancelled,
           const CloneKeyProvider& cloneKeys)
        : downloads_(downloadFolders(home)), progress_(progress), isCancelled_(isCancelled), cloneKeys_(cloneKeys) {}

    // Files of equal length are read side by side, each opened once and read only as far as
    // another file still matches it.
    std::vector<DuplicateGroup> run(FileTable listed) {
        for (auto& found : matchedFiles(std::move(listed))) addGroup(std::move(found));
        return orderGroups(std::move(groups_));
    }

private:
    // Files found identical, by path and identity, before their details are read.
    struct Found {
        std::int64_t length = 0;
        std::vector<std::pair<std::string, CloneID>> files;
    };

    // The listing goes once the reading is done, before the groups are built: only the files
    // that matched are carried on.
    std::vector<Found> matchedFiles(FileTable listed) {
        const auto rows = sameLengthRows(listed);
        if (rows.empty() || cancelled()) return {};
        const auto sets = setsOf(listed, rows);
        std::vector<Found> found;
        for (const auto& match : readWhole(listed, rows, sets)) {
            auto& files = found.emplace_back(Found{sets[match.set].length, {}}).files;
            for (const auto f : match.members) {
                const auto row = rows[sets[match.set].first + f];
                const auto facts = listed.facts(row);
                files.emplace_back(listed.path(row), CloneID::ownIdentity(facts.device, facts.inode));
            }
        }
        return found;
    }

    static std::vector<Set> setsOf(const FileTable& listed, const std::vector<std::uint32_t>& rows) {
        std::vector<Set> sets;
        for (std::size_t first = 0, last = 0; first < rows.size(); first = last) {
            const auto length = listed.length(rows[first]);
            while (last < rows.size() && listed.length(rows[last]) == length) ++last;
            sets.push_back({length, first, last});
        }
        return sets;
    }

    // A set of many files is read by all workers together, alone, so that only one such set
    // holds its files open; sets of few files are read side by side, many sets at once, those
    // of short files by two threads only. The sets of many go first: their first blocks are
    // most of the comparing there is to show before the bytes read take over. Sets of short
    // files go before those of long ones, which could take minutes.
    std::vector<Match> readWhole(const FileTable& listed, const std::vector<std::uint32_t>& rows,
                                 const std::vector<Set>& sets) {
        std::int64_t bytes = 0;
        for (const auto& set : sets) bytes += set.length * std::int64_t(set.files());
        Tally tally(progress_, std::int64_t(rows.size()), bytes);
        const IdenticalContent::ChunkRead chunkRead = [&](const IdenticalContent::RoundRead& read) {
            tally.add(read);
            return !cancelled();
        };
        std::vector<std::size_t> many, fewLong, fewShort;
        for (std::size_t s = 0; s < sets.size(); ++s) {
            if (sets[s].files() > IdenticalContent::fewFiles) many.push_back(s);
            else (sets[s].length < IdenticalContent::tailFrom ? fewShort : fewLong).push_back(s);
        }
        IdenticalContent::Buffers buffers;
        Confirmed confirmed;
        const auto confirmSet = [&](std::size_t s) {
            if (cancelled()) return;
            std::vector<std::string> paths;
            for (auto i = sets[s].first; i < sets[s].last; ++i) paths.push_back(listed.path(rows[i]));
            auto matches = IdenticalContent::split(paths, sets[s].length, chunkRead, buffers);
            for (auto& members : matches.value_or(std::vector<std::vector<std::size_t>>{}))
                confirmed.add({s, std::move(members)});
        };
        const auto confirmSideBySide = [&](const std::vector<std::size_t>& chosen) {
            tbb::parallel_for(std::size_t(0), chosen.size(), [&](std::size_t i) { confirmSet(chosen[i]); });
        };
        for (const auto s : many) confirmSet(s);
        if (!fewShort.empty()) tbb::task_arena(shortSetWorkers).execute([&] { confirmSideBySide(fewShort); });
        confirmSideBySide(fewLong);
        tally.finish();
        return confirmed.take();
    }

    bool cancelled() const { return isCancelled_ && isCancelled_(); }

    // The listing kept no details: they are read now, for the few files that made a group. A
    // file gone since its content was read leaves the group.
    void addGroup(Found found) {
        std::vector<DuplicateFile> files;
        for (auto& [path, identity] : found.files) {
            const auto now = UserFiles::fileAt(path);
            if (!now) continue;
            const auto cloneID = resolvedCloneID(path, identity, cloneKeys_);
            const bool removable = sys::isDeletable(path);
            files.push_back(
                {std::move(path), now->bytes, now->modified, now->created, cloneID, now->links > 1, removable});
        }
        if (files.size() >= 2) groups_.push_back({{}, found.length, keeperFirst(std::move(files), downloads_)});
    }

    const std::vector<std::string> downloads_;
    const Progress& progress_;
    const IsCancelled& isCancelled_;
    const CloneKeyProvider& cloneKeys_;
    std::vector<DuplicateGroup> groups_;
};

} // namespace

std::vector<std::string> defaultRoots(const std::string& home) { return LinkedFolders::of(home).inside; }

std::vector<DuplicateGroup> find(const std::vector<std::string>& roots, std::int64_t minimumBytes,
                                 const std::string& home, const Progress& progress, const IsCancelled& isCancelled,
                                 const CloneKeyProvider& cloneKeys, const Unreadable& unreadable) {
    SearchMemory::settle();
    const auto groups = [&] {
        auto listed = UserFiles::table(
            roots, std::max<std::int64_t>(minimumBytes, 1), nullptr,
            [&](std::int64_t files) {
                if (progress) progress(Looking{files});
            },
            isCancelled, unreadable, UserFiles::Details::leftOut);
        if (isCancelled && isCancelled()) return std::vector<DuplicateGroup>{};
        return Search(home, progress, isCancelled, cloneKeys).run(std::move(listed));
    }();
    // The application runs for days: hand the listing and the workers' read buffers back to
    // the system instead of keeping them resident until the next search.
    SearchMemory::giveBack();
    return groups;
}

} // namespace tidra::DuplicateFinder
