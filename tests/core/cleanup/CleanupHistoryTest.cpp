/*
 * Tests CleanupHistory, the JSON list of past cleanups at .local/share/Tidra/history.json under a
 * home, and CleanupRecordJson, which encodes records and their dates. append rewrites the file
 * next to a lock file, newest first, keeps at most 500 records and folds records of the same run
 * into one. It also keeps elements that load cannot decode. A file that does not parse, or is
 * special or nested too deep, is moved aside under a .corrupt- name stamped from the replaceable
 * now clock before a new file is written, and records before the damage survive. Totals count
 * trashed bytes once and stop at INT64_MAX. Failed writes leave the file as it was, and two
 * processes appending at once lose nothing.
 */
#include "cleanup/CleanupHistory.h"
#include "cleanup/CleanupRecordJson.h"

#include "platform/FileStore.h"
#include "support/FileProbe.h"
#include "support/ForkedChild.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace tidra {
namespace {

using namespace std::chrono;
using Json = nlohmann::json;

// Turns a count of seconds since the epoch into a system_clock time point.
system_clock::time_point at(seconds since) { return system_clock::time_point(since); }

// Record n lies n seconds after a fixed base, so a larger n is newer. The trailing 0 is the
// failures count.
CleanupRecord record(std::int64_t n, std::int64_t freed = 1000, std::vector<std::string> items = {"Caches"}) {
    return {at(seconds(1'700'000'000 + n)), "Cleanup", freed, std::move(items), 0};
}

std::string contents(const std::string& path) { return sys::FileStore::read(path).data; }

// Sorted so that checks do not depend on directory listing order.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Lists records count-1 down to 0, newest first, as the file keeps them.
Json recordsJson(int count) {
    Json array = Json::array();
    for (int i = count - 1; i >= 0; --i) array.push_back(CleanupRecordJson::encode(record(i)));
    return array;
}

class CleanupHistoryTest : public ::testing::Test {
protected:
    test::TempHome home;
    CleanupHistory history{home.root()};
    // The folder that holds both the history and its lock file.
    std::string folder() const { return home.path(".local/share/Tidra"); }
    void writeFile(const std::string& text) { home.text(".local/share/Tidra/history.json", text); }
};

TEST_F(CleanupHistoryTest, FileLivesInTheAppDataFolderOfTheHome) {
    EXPECT_EQ(CleanupHistory("/home/ann").file, "/home/ann/.local/share/Tidra/history.json");
    EXPECT_TRUE(history.load().empty());
    EXPECT_EQ(history.totalFreed(), 0);
    // No file is no damage.
    EXPECT_FALSE(history.isDamaged());
}

TEST_F(CleanupHistoryTest, WritesSortedKeysWholeSecondUtcDatesNewestFirst) {
    // The extra 750 ms is dropped when written, because dates are stored in whole UTC seconds.
    const CleanupRecord older{at(seconds(1'709'647'629)) + milliseconds(750), "Duplicates", 5'000'000,
                              {"a.jpg", "b.jpg"}, 2};
    const CleanupRecord newer{at(seconds(1'709'651'229)), "Projects", 42, {}, 0};
    ASSERT_EQ(history.append(older), std::nullopt);
    ASSERT_EQ(history.append(newer), std::nullopt);

    const std::string text = contents(history.file);
    const Json expected = Json::parse(R"([
        {"date": "2024-03-05T15:07:09Z", "failures": 0, "freedBytes": 42, "items": [], "source": "Projects"},
        {"date": "2024-03-05T14:07:09Z", "failures": 2, "freedBytes": 5000000, "items": ["a.jpg", "b.jpg"],
         "source": "Duplicates"}])");
    EXPECT_EQ(Json::parse(text), expected);
    // Pretty-printed, one member per line, members in sorted order.
    const auto position = [&](const char* key) { return text.find(std::string("\"") + key + "\""); };
    EXPECT_LT(position("date"), position("failures"));
    EXPECT_LT(position("failures"), position("freedBytes"));
    EXPECT_LT(position("freedBytes"), position("items"));
    EXPECT_LT(position("items"), position("source"));
    EXPECT_NE(text.find("\n    \"date\": \"2024-03-05T15:07:09Z\",\n"), std::string::npos) << text;

    CleanupRecord olderWhole = older;
    // load returns the written date, floored to the second.
    olderWhole.date = floor<seconds>(older.date);
    EXPECT_EQ(history.load(), (std::vector<CleanupRecord>{newer, olderWhole}));
    // 5'000'000 + 42: the total adds freedBytes over both records.
    EXPECT_EQ(history.totalFreed(), 5'000'042);
    // Only the history and its lock file remain: no temporary files left behind.
    EXPECT_EQ(folderNames(folder()), (std::vector<std::string>{"history.json", "history.json.lock"}));
}

TEST_F(CleanupHistoryTest, RecordsOnlyWhatFreedBytesOrNamesItems) {
    struct Row {
        std::int64_t freed;
        std::vector<std::string> items;
        bool recorded;
    };
    // Zero or negative bytes with no items is not worth a record. One named item, or one freed
    // byte, is.
    const Row rows[] = {{0, {}, false}, {-5, {}, false}, {0, {"Trash"}, true}, {1, {}, true}};
    for (const auto& row : rows) {
        test::TempHome fresh;
        const CleanupHistory h(fresh.root());
        EXPECT_EQ(h.append(record(0, row.freed, row.items)), std::nullopt);
        EXPECT_EQ(h.load().size(), row.recorded ? 1u : 0u) << row.freed;
        // A skipped record must not even create the folder.
        EXPECT_EQ(std::filesystem::exists(fresh.path(".local")), row.recorded) << row.freed;
    }
}

TEST_F(CleanupHistoryTest, KeepsTheNewestFiveHundred) {
    // The file already holds 500 records. Appending record(500) drops the oldest, record(0), so
    // record(1) is now last.
    writeFile(recordsJson(500).dump());
    ASSERT_EQ(history.append(record(500)), std::nullopt);
    const auto records = history.load();
    ASSERT_EQ(records.size(), 500u);
    EXPECT_EQ(records.front(), record(500));
    EXPECT_EQ(records[1], record(499));
    EXPECT_EQ(records.back(), record(1));
}

TEST_F(CleanupHistoryTest, RecordsThatDoNotDecodeAreSkippedAndKept) {
    const Json good = CleanupRecordJson::encode(record(1));
    const auto without = [&](const char* key) { Json j = good; j.erase(key); return j; };
    const auto with = [&](const char* key, Json value) { Json j = good; j[key] = std::move(value); return j; };
    // Each element breaks the record shape. A key is missing; the date has a fraction, an offset
    // or is a number; freedBytes is fractional, a string or beyond int64 range; failures is null;
    // items holds a number or is a string; source is a bool; or the element is not an object.
    const Json bad[] = {
        without("date"), without("source"), without("freedBytes"), without("items"), without("failures"),
        with("date", "2023-11-14T22:13:21.500Z"), with("date", "2023-11-14T22:13:21+01:00"), with("date", 17),
        with("freedBytes", 1.5), with("freedBytes", "12"), with("freedBytes", 18446744073709551615u),
        with("failures", nullptr), with("items", Json::array({1})), with("items", "a"), with("source", false),
        Json::array(), Json("text"),
    };
    for (const auto& element : bad) {
        SCOPED_TRACE(element.dump());
        test::TempHome fresh;
        const CleanupHistory h(fresh.root());
        const Json file = Json::array({CleanupRecordJson::encode(record(2)), element, good});
        fresh.text(".local/share/Tidra/history.json", file.dump());
        EXPECT_EQ(h.load(), (std::vector<CleanupRecord>{record(2), record(1)}));

        // After the append the file holds record(3), record(2), the bad element and then
        // record(1). Index 2 is where the bad element must stay.
        ASSERT_EQ(h.append(record(3)), std::nullopt);
        // The undecodable record stays in the file for a reader that may understand it.
        const Json after = Json::parse(contents(h.file));
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[2], element);
        EXPECT_EQ(h.load(), (std::vector<CleanupRecord>{record(3), record(2), record(1)}));
    }
}

TEST_F(CleanupHistoryTest, ExtraKeysAreIgnored) {
    Json element = CleanupRecordJson::encode(record(1));
    // An unknown key does not stop the record from decoding.
    element["note"] = "from a later version";
    writeFile(Json::array({element}).dump());
    EXPECT_EQ(history.load(), (std::vector<CleanupRecord>{record(1)}));
}

// Moves to the Trash count when made; erasing those same entries from the Trash adds nothing.
// A record from before these keys reads as it always did.
TEST_F(CleanupHistoryTest, TotalCountsEachByteOnce) {
    // The worked total: the move counts its 1'410'000'000 when made. Emptying freed 1'500'000'000,
    // but 1'410'000'000 of that was already counted, so it adds 90'000'000. The record without the
    // newer keys adds its 3'000'000'000.
    auto moved = record(1, 1'410'000'000, {"video.mkv"});
    moved.source = "Large Files";
    moved.trashedBytes = 1'410'000'000;
    moved.trashedFiles = {{2049, 77}, {2049, 78}};
    auto emptied = record(2, 1'500'000'000, {"Everything in the Trash"});
    emptied.recountedBytes = 1'410'000'000;
    ASSERT_EQ(history.append(moved), std::nullopt);
    ASSERT_EQ(history.append(emptied), std::nullopt);
    // The file is rewritten by hand to add a record in the older five-key form, with no
    // trashedBytes.
    writeFile(Json::array({CleanupRecordJson::encode(emptied), CleanupRecordJson::encode(moved),
                           Json::parse(R"({"date":"2024-03-05T14:07:09Z","failures":0,"freedBytes":3000000000,)"
                                       R"("items":["npm cache"],"source":"Cleanup"})")})
                  .dump());
    const auto records = history.load();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], emptied);
    EXPECT_EQ(records[1], moved);
    EXPECT_EQ(records[2].trashedBytes, 0);
    EXPECT_EQ(history.totalFreed(), 1'410'000'000 + 90'000'000 + 3'000'000'000);
    EXPECT_EQ(CleanupHistory::totalOf(records), history.totalFreed());
    // Plain records keep exactly the five keys older versions read.
    EXPECT_EQ(CleanupRecordJson::encode(record(3)).size(), 5u);
}

// What Tidra erased of its own move while a program held it open is kept in the file, and
// counts neither as freed nor as taken: the move's bytes never left the disk.
TEST_F(CleanupHistoryTest, AMoveErasedWhileHeldOpenIsNotCounted) {
    // The emptying's 4'096 is all recounted, so it adds nothing. The zero total shows that
    // heldBytes also takes back the move's 734'000'000.
    auto moved = record(1, 734'000'000, {"capture.pcap"});
    moved.trashedBytes = moved.freedBytes;
    moved.trashedFiles = {{2049, 77}};
    auto emptied = record(2, 4'096, {"Everything in the Trash"});
    emptied.recountedBytes = 4'096;
    emptied.heldBytes = 734'000'000;
    ASSERT_EQ(history.append(moved), std::nullopt);
    ASSERT_EQ(history.append(emptied), std::nullopt);
    EXPECT_EQ(history.load(), (std::vector<CleanupRecord>{emptied, moved}));
    EXPECT_EQ(history.totalFreed(), 0);
}

// A removal recorded as each item finishes stays one record, the latest.
TEST_F(CleanupHistoryTest, ARunIsOneRecordThatGrows) {
    auto first = record(1, 1000, {"npm cache"});
    first.run = "run-1";
    auto other = record(2, 50, {"Logs"});
    auto grown = record(3, 3000, {"npm cache", "pip cache"});
    grown.run = "run-1";
    // first and grown share the run "run-1", so grown replaces first while other stays. Newest
    // first gives grown, then other.
    for (const auto& each : {first, other, grown}) ASSERT_EQ(history.append(each), std::nullopt);
    EXPECT_EQ(history.load(), (std::vector<CleanupRecord>{grown, other}));
}

// The two INT64_MAX records would overflow if simply added, so the sum stops at the limit.
TEST_F(CleanupHistoryTest, TotalFreedHoldsAtTheLimitInsteadOfWrapping) {
    const auto huge = record(1, INT64_MAX);
    writeFile(Json::array({CleanupRecordJson::encode(huge), CleanupRecordJson::encode(huge)}).dump());
    EXPECT_EQ(history.totalFreed(), INT64_MAX);
}

TEST_F(CleanupHistoryTest, AFileThatDoesNotParseIsKeptAsideBeforeANewOneIsWritten) {
    // The texts are empty, not JSON, an object instead of an array, an unclosed array, and a
    // string with a byte that is not valid UTF-8.
    const std::string texts[] = {"", "garbage", R"({"date": "2024-01-01T00:00:00Z"})", "[{\"a\": 1}",
                                 "[\"bad \xff byte\"]"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        test::TempHome fresh;
        CleanupHistory h(fresh.root());
        // A fixed clock makes the aside file's name predictable.
        h.now = [] { return at(seconds(1'709'647'629)); };
        fresh.text(".local/share/Tidra/history.json", text);
        EXPECT_TRUE(h.load().empty());
        EXPECT_TRUE(h.isDamaged());

        ASSERT_EQ(h.append(record(1)), std::nullopt);
        EXPECT_EQ(h.load(), (std::vector<CleanupRecord>{record(1)}));
        EXPECT_FALSE(h.isDamaged());
        // The aside copy holds the damaged text byte for byte.
        EXPECT_EQ(contents(h.file + ".corrupt-20240305T140709Z"), text);
    }
}

// A file cut short (a copy that stopped, a disk that filled under another program) or spoilt
// part way still holds the records before the damage: they are read, and carried over when the
// broken file is kept aside.
TEST_F(CleanupHistoryTest, TheRecordsBeforeTheDamageOfABrokenArraySurvive) {
    // dump(2) pretty-prints. thirdStarts cuts just before the last '{', which opens record(0), the
    // oldest element.
    const std::string whole = recordsJson(3).dump(2);
    const std::string thirdStarts = whole.substr(0, whole.rfind('{'));
    const std::pair<std::string, std::string> cases[] = {
        {"cut inside the third record", whole.substr(0, whole.size() - 30)},
        {"cut after the second record", thirdStarts},
        {"garbage instead of the third", thirdStarts + "\x01garbage"},
        {"a closing bracket lost", whole.substr(0, whole.rfind(']'))},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        test::TempHome fresh;
        CleanupHistory h(fresh.root());
        h.now = [] { return at(seconds(1'709'647'629)); };
        fresh.text(".local/share/Tidra/history.json", text);
        // Only the case that loses just the closing bracket still holds all three records.
        const bool third = name == "a closing bracket lost";
        std::vector<CleanupRecord> survivors{record(2), record(1)};
        if (third) survivors.push_back(record(0));
        EXPECT_EQ(h.load(), survivors);
        EXPECT_TRUE(h.isDamaged());

        ASSERT_EQ(h.append(record(3)), std::nullopt);
        survivors.insert(survivors.begin(), record(3));
        EXPECT_EQ(h.load(), survivors);
        EXPECT_EQ(contents(h.file + ".corrupt-20240305T140709Z"), text);
    }
}

// What load() and append() make of the history file, in a child that a hang or a crash cannot
// take down with the test: "<records loaded>|<append failure or ok>|<records after>", then
// whether the old file was kept aside and the new one is small.
std::string loadAndAppendInChild(const CleanupHistory& h) {
    return test::runInChild([&] {
        ::alarm(60);
        const std::size_t before = h.load().size();
        const auto failure = h.append(record(1));
        std::string out = std::to_string(before) + "|" + failure.value_or("ok") + "|" + std::to_string(h.load().size());
        out += test::exists(h.file + ".corrupt-20240305T140709Z") ? "|aside" : "|not aside";
        out += contents(h.file).size() < 1000 ? "|small" : "|large";
        return out;
    });
}

TEST_F(CleanupHistoryTest, SpecialFilesAndDeepNestingAreKeptAsideNotRead) {
    // 100'002 nested arrays: deeper than the reader accepts.
    const std::string deep = "[" + std::string(100'000, '[') + std::string(100'000, ']') + "]";
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } rows[] = {
        // Would block the reader (and the lock) for good.
        {"fifo", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        // Would be read without end.
        {"device", [](const std::string& file) { ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0); }},
        // Would be written back recursively, level by level.
        {"deep", [&](const std::string& file) { ASSERT_FALSE(sys::FileStore::writeAtomically(file, deep)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempHome fresh;
        CleanupHistory h(fresh.root());
        h.now = [] { return at(seconds(1'709'647'629)); };
        fresh.dir(".local/share/Tidra");
        row.make(h.file);
        // Nothing loads, append succeeds with one record, the old entry is moved aside, and the
        // new file is small.
        EXPECT_EQ(loadAndAppendInChild(h), "0|ok|1|aside|small");
    }
}

TEST_F(CleanupHistoryTest, AFullDiskNeverLeavesTheHistoryWithoutAFile) {
    const auto answer = test::runInMountNamespace([&] {
        // tmpfs over the history folder, inside a private mount namespace, lets the test fill a
        // disk without touching the real one.
        if (!test::mountTmpfs(home.dir(".local/share/Tidra"))) return std::string("no mount");
        writeFile("garbage");
        const int filler = ::open(home.path(".local/share/Tidra/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(1 << 16, 'x');
        // Writes until write fails, so the tmpfs is full when append runs.
        while (::write(filler, block.data(), block.size()) > 0) {}
        ::close(filler);
        std::string out = history.append(record(1)) ? "failed|" : "ok|";
        out += contents(history.file);
        for (const auto& name : folderNames(folder())) out.append("|").append(name);
        return out;
    });
    // No answer means no mount namespace could be made here.
    if (!answer) GTEST_SKIP() << test::kNoMountNamespace;
    // Nothing moved aside, no temporary file left.
    EXPECT_EQ(*answer, "failed|garbage|filler|history.json|history.json.lock");
}

TEST_F(CleanupHistoryTest, AsideNamesNeverReplaceAnEarlierCopy) {
    history.now = [] { return at(seconds(1'709'647'629)); };
    const std::string aside = history.file + ".corrupt-20240305T140709Z";
    writeFile("first");
    ASSERT_EQ(history.append(record(1)), std::nullopt);
    writeFile("second");
    ASSERT_EQ(history.append(record(2)), std::nullopt);
    EXPECT_EQ(contents(aside), "first");
    EXPECT_EQ(contents(aside + "-1"), "second");
    EXPECT_EQ(history.load(), (std::vector<CleanupRecord>{record(2)}));
}

TEST_F(CleanupHistoryTest, InvalidUtf8TitlesAreWrittenWithReplacementCharacters) {
    ASSERT_EQ(history.append(record(1, 10, {"photo-\xff\xfe.jpg", "ok"})), std::nullopt);
    const auto records = history.load();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].items, (std::vector<std::string>{"photo-\xEF\xBF\xBD\xEF\xBF\xBD.jpg", "ok"}));
}

TEST_F(CleanupHistoryTest, FailuresAreReportedAndLeaveTheFileAlone) {
    // Run as nobody: root could write anywhere.
    home.dir(".local/share/Tidra", 0777);
    writeFile(recordsJson(1).dump());
    home.text("locked/.local/share/Tidra/history.json", "garbage");
    // The read-only folder lets nobody neither move the damaged file aside nor write a new one, so
    // append reports failure and "garbage" stays.
    home.chmod("locked/.local/share/Tidra", 0555);
    home.text("unreadable/.local/share/Tidra/history.json", "kept");
    home.chmod("unreadable/.local/share/Tidra/history.json", 0000);
    // The file cannot be read by nobody, but its folder is open, so it can be renamed aside and a
    // new file written.
    home.chmod("unreadable/.local/share/Tidra", 0777);
    const std::string answer = test::runAsNobody([&] {
        std::string out;
        // The empty suffix uses the first home, whose folder is open to nobody. The last suffix
        // names a home that does not exist, so the folder chain cannot be created.
        for (const char* sub : {"", "/locked", "/missing-parent-is-read-only"}) {
            const auto failure = CleanupHistory(home.root() + sub).append(record(9));
            out += std::string(sub) + "=" + (failure ? "failed" : "ok") + ";";
        }
        const CleanupHistory unreadable(home.path("unreadable"));
        out += std::string("unreadable=") + (unreadable.append(record(9)) ? "failed" : "ok");
        out += unreadable.load().size() == 1 ? ",1" : ",?";
        return out;
    });
    EXPECT_EQ(answer, "=ok;/locked=failed;/missing-parent-is-read-only=failed;unreadable=ok,1");
    EXPECT_EQ(contents(home.path("locked/.local/share/Tidra/history.json")), "garbage");
    // The first home now holds its original record and record(9).
    EXPECT_EQ(history.load().size(), 2u);
    // The unreadable file was moved aside, not replaced.
    const auto names = folderNames(home.path("unreadable/.local/share/Tidra"));
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](auto& n) { return n.starts_with("history.json.corrupt-"); }), 1);
}

TEST_F(CleanupHistoryTest, ConcurrentAppendsFromTwoProcessesKeepEveryRecord) {
    constexpr int perProcess = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Two forked children each append 40 distinct records. _exit leaves without running the
        // parent's exit handlers and destructors in the child.
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            const CleanupHistory h(home.root());
            bool ok = true;
            for (int i = 0; i < perProcess; ++i) ok = !h.append(record(c * 1000 + i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto records = history.load();
    // All 80 records are present: no append overwrote another's rewrite.
    ASSERT_EQ(records.size(), 2u * perProcess);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < perProcess; ++i)
            EXPECT_NE(std::find(records.begin(), records.end(), record(c * 1000 + i)), records.end()) << c << "/" << i;
}

TEST(CleanupRecordJsonTest, DateForms) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    // Only the exact form with a capital Z is accepted. 29 February counts only in a leap year,
    // and hour 24, minute 60 and month 13 are refused, as are a fraction, a lower-case z, a space,
    // an offset, a signed year and year 0. The paired edge rows bound the range: one second past
    // either end gives nullopt.
    const Row rows[] = {
        {"2024-03-05T14:07:09Z", 1'709'647'629}, {"1970-01-01T00:00:00Z", 0}, {"1969-12-31T23:59:59Z", -1},
        {"2024-02-29T00:00:00Z", 1'709'164'800}, {"2262-04-11T23:47:16Z", 9'223'372'036}, {"1677-09-21T00:12:44Z", -9'223'372'036},
        {"2262-04-11T23:47:17Z", {}}, {"1677-09-21T00:12:43Z", {}}, {"9999-12-31T23:59:59Z", {}},
        {"2023-02-29T00:00:00Z", {}}, {"2024-03-05T24:00:00Z", {}}, {"2024-03-05T14:60:09Z", {}},
        {"2024-13-05T14:07:09Z", {}}, {"2024-03-05T14:07:09.000Z", {}}, {"2024-03-05T14:07:09z", {}},
        {"2024-03-05 14:07:09Z", {}}, {"2024-03-05T14:07:09+00:00", {}}, {"+024-03-05T14:07:09Z", {}},
        {"-024-03-05T14:07:09Z", {}}, {"0000-01-01T00:00:00Z", {}}, {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = CleanupRecordJson::parseDate(row.text);
        ASSERT_EQ(parsed.has_value(), row.seconds.has_value());
        if (!parsed) continue;
        EXPECT_EQ(*parsed, at(seconds(*row.seconds)));
        // Every accepted text formats back to itself.
        EXPECT_EQ(CleanupRecordJson::formatDate(*parsed), row.text);
    }
    // Fractions are cut, before 1970 as after.
    EXPECT_EQ(CleanupRecordJson::formatDate(at(seconds(-1)) + milliseconds(999)), "1969-12-31T23:59:59Z");
    // One millisecond before the epoch gives the earlier second, so cutting goes down, not toward
    // zero.
    EXPECT_EQ(CleanupRecordJson::formatDate(at(seconds(0)) - milliseconds(1)), "1969-12-31T23:59:59Z");
}

} // namespace
} // namespace tidra
