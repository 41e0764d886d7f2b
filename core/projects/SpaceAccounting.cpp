#include "projects/SpaceAccounting.h"

#include "fs/BulkWalker.h"
#include "platform/CloneKeys.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <tbb/parallel_for_each.h>

#include <algorithm>
#include <compare>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace tidra::SpaceAccounting {
namespace {

// Names a file's data. Identity is always (device, number): inode numbers repeat across
// volumes. The families keep a hard-linked inode, a one-link inode and a shared extent apart.
struct DataKey {
    enum class Family : std::uint8_t { hardLink, clone, file };
    Family family = Family::file;
    std::uint64_t device = 0;
    std::uint64_t id = 0;

    auto operator<=>(const DataKey&) const = default;
};

struct DataKeyHash {
    std::size_t operator()(const DataKey& key) const {
        const auto mixed = (key.id * 0x9E3779B97F4A7C15ull) ^ (key.device << 8) ^ std::uint64_t(key.family);
        return std::hash<std::uint64_t>{}(mixed);
    }
};

// One sighting of data that may be shared, or of a large file.
struct Entry {
    DataKey key;
    std::int32_t owner = 0;
    std::int64_t bytes = 0;
    std::uint16_t links = 0;

    auto operator<=>(const Entry&) const = default;
};

// What the walk knows of one file it hands over.
struct File {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t links;
    std::int64_t bytes;
    // The data id a copy-on-write copy shares, when it shares any.
    std::optional<std::uint64_t> clone;
};

constexpr std::int64_t batch = 19999;
constexpr BulkWalker::Fields fields =
    BulkWalker::Field::identity | BulkWalker::Field::linkCount | BulkWalker::Field::allocatedBytes;

// The running count of entries read by all workers of one measurement.
class Counter {
public:
    Counter(const Progress& progress, const IsCancelled& isCancelled) : progress_(progress), isCancelled_(isCancelled) {}

    // Adds a worker's pending counts and reports the new total; true when the work goes on.
    bool add(std::int64_t entries, std::int64_t folders) {
        std::int64_t total = 0;
        {
            const std::lock_guard guard(lock_);
            total_ += entries;
            folders_ += folders;
            total = total_;
        }
        if (progress_) progress_(total);
        return !cancelled();
    }

    bool cancelled() const { return isCancelled_ && isCancelled_(); }

    // The work done so far, in entries: a folder costs its opening, status, listing and closing
    // besides its entries, some four status reads.
    std::int64_t work() {
        const std::lock_guard guard(lock_);
        return total_ + 4 * folders_;
    }

private:
    const Progress& progress_;
    const IsCancelled& isCancelled_;
    std::mutex lock_;
    std::int64_t total_ = 0;
    std::int64_t folders_ = 0;
};

using FileVisitor = std::function<void(const File&)>;

bool isExcluded(const Unit& unit, const BulkFolder& folder, const BulkEntry& entry) {
    return unit.looseFilesOnly || (!unit.excluding.empty() && unit.excluding.count(folder.pathOf(entry)) != 0);
}

// Walks one unit, handing every file with allocated bytes to `visit`.
void walk(const Unit& unit, Counter& counter, const CloneKeys& clones, const FileVisitor& visit) {
    std::int64_t pending = 0, pendingFolders = 0;
    // Asked only once a file could be probed: a tree of small files never pays the call.
    std::optional<bool> canShare;
    BulkWalker::walk(unit.path, [&](BulkFolder& folder) {
        for (std::size_t index = 0; index < folder.entries.size(); ++index) {
            const auto& entry = folder.entries[index];
            if (entry.kind == BulkEntry::Kind::directory && isExcluded(unit, folder, entry))
                folder.skipped.insert(std::int64_t(index));
            if (entry.kind != BulkEntry::Kind::file || entry.allocatedBytes <= 0) continue;
            File file{entry.device, entry.fileID, entry.linkCount, entry.allocatedBytes, std::nullopt};
            if (clones.sharedData && file.links == 1 && file.bytes >= sys::CloneKeys::smallestShared) {
                if (!canShare) canShare = clones.volumeCanShare && clones.volumeCanShare(folder);
                if (*canShare) file.clone = clones.sharedData(folder, entry);
            }
            visit(file);
        }
        pending += std::int64_t(folder.entries.size());
        ++pendingFolders;
        if (pending <= batch) return true;
        const bool goOn = counter.add(pending, pendingFolders);
        pending = pendingFolders = 0;
        return goOn;
    }, {}, fields);
    counter.add(pending, pendingFolders);
}

// `split`, adding the entries of the owner's folder to `entriesListed`.
std::vector<Unit> splitCounting(const SpaceOwner& owner, std::int32_t number, std::int64_t& entriesListed) {
    const Unit whole{owner.path, number, owner.excluding, false};
    sys::DirectoryReader reader;
    if (!reader.open(owner.path) || reader.list() != sys::DirectoryReader::Result::complete) return {whole};
    const auto volume = sys::FileStatus::deviceOf(reader.descriptor());
    std::vector<Unit> units{{owner.path, number, owner.excluding, true}};
    entriesListed += std::int64_t(reader.entries().size());
    for (const auto& listed : reader.entries()) {
        // The listing's own word on a file or a link spares a status read for each of them: a
        // wide folder's files would otherwise be read twice, here and by the walk.
        using Type = sys::DirectoryReader::Type;
        if (listed.type != Type::directory && listed.type != Type::unknown) continue;
        int error = 0;
        const auto status = sys::FileStatus::at(reader.descriptor(), listed.name, error);
        // A folder mounted from another volume is not part of this one's space.
        if (!status || status->type != sys::FileStatus::Type::directory || status->device != volume) continue;
        auto child = owner.path + "/" + std::string(listed.name, listed.nameLength);
        if (owner.excluding.count(child) != 0) continue;
        units.push_back({std::move(child), number, owner.excluding, false});
    }
    return units;
}

// The units of every owner, and how many entries their folders list.
struct Units {
    std::vector<Unit> units;
    std::int64_t listed = 0;
};

Units unitsOf(const std::vector<SpaceOwner>& owners) {
    Units units;
    for (std::size_t number = 0; number < owners.size(); ++number) {
        auto more = splitCounting(owners[number], std::int32_t(number), units.listed);
        std::move(more.begin(), more.end(), std::back_inserter(units.units));
    }
    return units;
}

// Work, in entries read, done before the walks move to the pool. A pool costs its start and
// its idle workers' spinning, which outweigh a small tree's walk: below this the calling
// thread walks alone.
constexpr std::int64_t poolFrom = 8192;

// Runs `work` on each unit not cancelled: on the calling thread until the owners' listings and
// the walks have come to `poolFrom` entries' work, then the rest on the pool.
template <typename Work>
void forEachUnit(const Units& units, Counter& counter, const Work& work) {
    auto next = units.units.begin();
    for (; next != units.units.end() && units.listed + counter.work() < poolFrom; ++next)
        if (!counter.cancelled()) work(*next);
    if (next == units.units.end()) return;
    tbb::parallel_for_each(next, units.units.end(), [&](const Unit& unit) {
        if (!counter.cancelled()) work(unit);
    });
}

using KeySet = std::unordered_set<DataKey, DataKeyHash>;

// The keys of everything the package stores hold that an owner could share with them.
KeySet storeKeys(const std::vector<std::string>& caches, Counter& counter, const CloneKeys& clones) {
    std::vector<SpaceOwner> stores;
    for (const auto& path : caches) stores.push_back({path, {}});
    auto units = unitsOf(stores);
    for (auto& unit : units.units) unit.owner = storeOwner;
    KeySet keys;
    std::mutex lock;
    forEachUnit(units, counter, [&](const Unit& unit) {
        std::vector<DataKey> found;
        walk(unit, counter, clones, [&](const File& file) {
            // One-link files of a store can only be matched through shared extents.
            if (file.links >= 2) found.push_back({DataKey::Family::hardLink, file.device, file.inode});
            else if (file.clone) found.push_back({DataKey::Family::clone, file.device, *file.clone});
        });
        const std::lock_guard guard(lock);
        keys.insert(found.begin(), found.end());
    });
    return keys;
}

// What the owners' walks gathered.
struct Gathered {
    std::vector<std::int64_t> apparent, own, shared;
    std::vector<Entry> entries;
};

// A hard-linked file met in a unit, which counts once however many of its names the unit holds.
struct Linked {
    DataKey key;
    std::int64_t bytes = 0;
    bool stored = false;

    auto operator<=>(const Linked&) const = default;
};

// The totals of one unit, added to the shared results when the unit is done.
struct UnitTally {
    std::int64_t apparent = 0, own = 0, shared = 0;
    std::vector<Entry> entries;
    // Every name met, sorted and counted once each by `finish`: cheaper than a set's node a name.
    std::vector<Linked> linked;

    void count(const File& file, std::int32_t owner, const KeySet& stores) {
        DataKey key;
        if (file.links >= 2) {
            key = {DataKey::Family::hardLink, file.device, file.inode};
            linked.push_back({key, file.bytes, stores.count(key) != 0});
            if (linked.back().stored) return;
        } else {
            apparent += file.bytes;
            if (!file.clone) return countPlain(file, owner);
            key = {DataKey::Family::clone, file.device, *file.clone};
            if (stores.count(key) != 0) {
                shared += file.bytes;
                return;
            }
        }
        // Every link met is recorded, repeats too, so a run can tell whether all links were seen.
        const auto links = std::uint16_t(std::clamp<std::int64_t>(file.links, 0, std::numeric_limits<std::uint16_t>::max()));
        entries.push_back({key, owner, file.bytes, links});
    }

    void countPlain(const File& file, std::int32_t owner) {
        if (file.bytes < sys::CloneKeys::smallestShared) own += file.bytes;
        else entries.push_back({{DataKey::Family::file, file.device, file.inode}, owner, file.bytes, 1});
    }

    // Counts each hard-linked file once, at the size of its smallest sighting.
    void finish() {
        std::sort(linked.begin(), linked.end());
        for (auto one = linked.begin(); one != linked.end(); ++one) {
            if (one != linked.begin() && std::prev(one)->key == one->key) continue;
            apparent += one->bytes;
            if (one->stored) shared += one->bytes;
        }
    }
};

Gathered gather(const std::vector<SpaceOwner>& owners, const KeySet& stores, Counter& counter, const CloneKeys& clones) {
    Gathered result{std::vector<std::int64_t>(owners.size()), std::vector<std::int64_t>(owners.size()),
                    std::vector<std::int64_t>(owners.size()), {}};
    const auto units = unitsOf(owners);
    std::mutex lock;
    forEachUnit(units, counter, [&](const Unit& unit) {
        UnitTally tally;
        walk(unit, counter, clones, [&](const File& file) { tally.count(file, unit.owner, stores); });
        tally.finish();
        const auto at = std::size_t(unit.owner);
        const std::lock_guard guard(lock);
        result.apparent[at] += tally.apparent;
        result.own[at] += tally.own;
        result.shared[at] += tally.shared;
        result.entries.insert(result.entries.end(), tally.entries.begin(), tally.entries.end());
    });
    return result;
}

// Settles one run of sightings of the same data.
void settle(std::vector<Entry>::const_iterator first, std::vector<Entry>::const_iterator last, Gathered& gathered,
            SpaceAccount& account) {
    // The smallest size and the largest link count: clones may report different sizes and a
    // file may gain a link while we walk; neither may promise more than deleting gives back.
    std::int64_t bytes = first->bytes;
    std::uint16_t links = 0;
    // A run is sorted by owner after its key, so each owner's sightings lie side by side.
    SpaceAccount::Owners holders;
    for (auto entry = first; entry != last; ++entry) {
        bytes = std::min(bytes, entry->bytes);
        links = std::max(links, entry->links);
        if (holders.empty() || holders.back() != entry->owner) holders.push_back(entry->owner);
    }
    const auto sightings = last - first;
    if (first->key.family == DataKey::Family::hardLink && links >= 2 && sightings < links) {
        for (const auto owner : holders) account.sharedOutside[std::size_t(owner)] += bytes;
    } else if (holders.size() == 1) {
        gathered.own[std::size_t(holders.front())] += bytes;
    } else {
        account.combinations[holders] += bytes;
    }
}

SpaceAccount settleAll(Gathered gathered) {
    SpaceAccount account{gathered.apparent, gathered.shared, {}};
    // A total order, so the result never depends on which worker finished first.
    std::sort(gathered.entries.begin(), gathered.entries.end());
    const auto& entries = gathered.entries;
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if(run, entries.end(), [&](const Entry& e) { return e.key != run->key; });
        settle(run, end, gathered, account);
        run = end;
    }
    for (std::size_t owner = 0; owner < gathered.own.size(); ++owner)
        if (gathered.own[owner] > 0) account.combinations[{std::int32_t(owner)}] += gathered.own[owner];
    return account;
}

} // namespace

std::vector<Unit> split(const SpaceOwner& owner, std::int32_t number) {
    std::int64_t listed = 0;
    return splitCounting(owner, number, listed);
}

CloneKeys CloneKeys::live() {
    return {[](const BulkFolder& folder) { return sys::CloneKeys::volumeCanShare(folder.descriptor); },
            [](const BulkFolder& folder, const BulkEntry& entry) {
                return sys::CloneKeys::sharedExtent(folder.descriptor, entry.namePointer);
            }};
}

SpaceAccount measure(const std::vector<SpaceOwner>& owners, const std::vector<std::string>& caches,
                     const Progress& progress, const IsCancelled& isCancelled, const CloneKeys& clones) {
    Counter counter(progress, isCancelled);
    const auto stores = storeKeys(caches, counter, clones);
    return settleAll(gather(owners, stores, counter, clones));
}

} // namespace tidra::SpaceAccounting
