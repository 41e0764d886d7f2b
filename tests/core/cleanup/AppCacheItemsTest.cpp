/*
 * Checks the appCaches catalog step, which turns each app's cache folders and the logs folder of a
 * temporary home into cleanup items, returned in id order. Each test builds folders with
 * test::TempHome, runs the step through test::runStep and reads the items back; runStep's optional
 * third argument lists paths other items already claim, which this step must leave out. Caches of
 * one app found in several places become one item, folders the user cannot remove are marked as
 * needing admin, and caches holding model weights turn from Safety::safe into review. The last
 * group tests ModelWeights::isWeightsFile directly.
 */
#include "support/CatalogFixture.h"

#include "cleanup/ModelWeights.h"

#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

// Relative to the temporary home, as every path the tests hand to TempHome.
const std::string caches = "Library/Caches";

TEST(AppCacheItemsTest, EachAppCacheTitledWithTheAppsNameThenTheLogs) {
    test::TempHome home;
    // The hidden folder and the lower-case com.apple. one get no item, while Com.Apple.Thing does:
    // that skip is case sensitive.
    for (const char* name : {"com.apple.Safari", ".hidden", "Com.Apple.Thing", "org.tool", "Big"})
        home.dir(caches + "/" + name);
    home.file("Library/Logs/app.log", 10);
    test::FakeMachine machine;
    // Only org.tool has a display name, so only its title differs from its folder name.
    machine.names = {{"org.tool", "Tool Pro"}};
    const auto items = test::runStep(CleanupCatalog::appCaches, machine.environment(home.root())).items;
    // Ids sort by byte, so upper-case Big and Com come before org, and logs comes last.
    EXPECT_EQ(test::idsOf(items), (Paths{"cache.Big", "cache.Com.Apple.Thing", "cache.org.tool", "logs"}));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].title, "Big cache");
    EXPECT_EQ(items[2], (CleanupItem{"cache.org.tool", "Tool Pro cache", CleanupCategory::apps,
                                     "The app rebuilds it as needed.", Safety::safe,
                                     CleanupAction::Delete{{home.path(caches + "/org.tool")}}, false, 5'000'000,
                                     std::nullopt}));
    // With nothing in it claimed, the logs folder is emptied as a whole by DeleteContents rather
    // than listed entry by entry.
    EXPECT_EQ(items[3], (CleanupItem{"logs", "Logs", CleanupCategory::apps, "None. These are diagnostic logs.",
                                     Safety::safe, CleanupAction::DeleteContents{{home.path("Library/Logs")}}, false,
                                     1, std::nullopt}));
}

// A folder holding a claimed path is never offered whole: its bytes would count twice, and a
// safe item would delete what another leaves for review.
TEST(AppCacheItemsTest, ClaimedPathsAreNeverCoveredTwice) {
    // One case: the folders made under Library/Caches, the paths other items claim, and what the
    // cache.P item should delete.
    struct Row {
        const char* name;
        Paths present;  // below Library/Caches
        Paths claimed;  // below Library/Caches
        Paths expected; // below Library/Caches; empty: no item
    };
    // An empty claimed entry stands for Library/Caches itself. A claim below P splits P into its
    // unclaimed parts level by level; a claim on PP, which only shares a prefix with P, leaves P
    // whole.
    const Row rows[] = {
        {"claimed itself", {"P/a"}, {"P"}, {}},
        {"inside a claimed folder", {"P/a"}, {""}, {}},
        {"one claimed entry", {"P/a", "P/b", "P/c"}, {"P/b"}, {"P/a", "P/c"}},
        {"claimed two levels down", {"P/a/b", "P/a/c", "P/z"}, {"P/a/b"}, {"P/a/c", "P/z"}},
        {"nothing but the claimed entry", {"P/a"}, {"P/a"}, {}},
        {"look-alike claimed sibling", {"P/a", "PP/x"}, {"PP"}, {"P"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempHome home;
        for (const auto& p : row.present) home.dir(caches + "/" + p);
        Paths claimed, expected;
        for (const auto& c : row.claimed) claimed.push_back(c.empty() ? home.path(caches) : home.path(caches + "/" + c));
        for (const auto& e : row.expected) expected.push_back(home.path(caches + "/" + e));
        const auto b = test::runStep(CleanupCatalog::appCaches, test::FakeMachine{}.environment(home.root()), claimed);
        std::vector<const CleanupItem*> cacheP;
        // Only the P item is checked; other items, such as PP's, vary from case to case.
        for (const auto& item : b.items)
            if (item.id == "cache.P") cacheP.push_back(&item);
        if (expected.empty()) {
            EXPECT_TRUE(cacheP.empty());
            continue;
        }
        ASSERT_EQ(cacheP.size(), 1u);
        // The exact list and order of paths shows the claimed ones are neither deleted nor
        // counted.
        EXPECT_EQ(cacheP[0]->action, CleanupAction(CleanupAction::Delete{expected}));
    }
}

TEST(AppCacheItemsTest, LogsLeaveClaimedEntriesToTheirItems) {
    test::TempHome home;
    home.file("Library/Logs/app.log", 10);
    home.dir("Library/Logs/com.gone.tool");
    home.dir("Library/Logs/Vendor/kept");
    home.dir("Library/Logs/Vendor/claimed");
    const auto env = test::FakeMachine{}.environment(home.root());
    // Claiming com.gone.tool and Vendor/claimed turns the item into a Delete of what is left at
    // each level: Vendor/kept instead of Vendor, and app.log.
    const auto b = test::runStep(CleanupCatalog::appCaches, env,
                                    {home.path("Library/Logs/com.gone.tool"), home.path("Library/Logs/Vendor/claimed")});
    ASSERT_EQ(b.items.size(), 1u);
    EXPECT_EQ(b.items[0], (CleanupItem{"logs", "Logs", CleanupCategory::apps, "None. These are diagnostic logs.",
                                       Safety::safe,
                                       CleanupAction::Delete{{home.path("Library/Logs/Vendor/kept"),
                                                              home.path("Library/Logs/app.log")}},
                                       false, 1, std::nullopt}));
    // Claiming the whole logs folder leaves no logs item at all.
    EXPECT_TRUE(test::runStep(CleanupCatalog::appCaches, env, {home.path("Library/Logs")}).items.empty());
}

TEST(AppCacheItemsTest, FoldersTheUserCannotRemoveNeedAdmin) {
    test::TempHome home;
    // Made by the test's user with mode 0755, so the nobody user can list these folders but remove
    // nothing in them.
    home.dir(caches + "/root-owned/inner", 0755);
    home.dir("Library/Logs", 0755);
    const auto env = test::FakeMachine{}.environment(home.root());
    const std::string answer = test::runAsNobody([&] {
        std::string out;
        for (const auto& item : test::runStep(CleanupCatalog::appCaches, env).items)
            out += item.id + (item.requiresAdmin ? ":admin " : ":user ");
        return out;
    });
    // Both items are still offered, each flagged as needing admin.
    EXPECT_EQ(answer, "cache.root-owned:admin logs:admin ");
}

// ~/.cache is the same kind of folder on this platform: an app's caches in both places, or in
// its Flatpak or snap folder, are one item; models and live indexes are no caches.
TEST(AppCacheItemsTest, LinuxCachesJoinTheDesignedOnes) {
    test::TempHome home;
    // The model and dataset download folders, the live index and the hidden folder give no item;
    // tool's three folders give one.
    for (const char* folder : {"Library/Caches/tool", ".cache/tool", ".cache/huggingface/hub", ".cache/kagglehub/datasets",
                               ".cache/tracker3/files", ".cache/.hidden", ".var/app/tool/cache", "snap/other/common/.cache"})
        home.dir(folder);
    const auto items = test::runStep(CleanupCatalog::appCaches, test::quietEnvironment(home.root())).items;
    EXPECT_EQ(test::idsOf(items), (Paths{"cache.other", "cache.tool"}));
    ASSERT_EQ(items.size(), 2u);
    // Items come in id order, other before tool; a snap's cache is found at
    // snap/<name>/common/.cache.
    EXPECT_EQ(items[0].action.paths(), Paths{home.path("snap/other/common/.cache")});
    // One app's paths are listed Library/Caches first, then ~/.cache, then the Flatpak cache.
    EXPECT_EQ(items[1].action.paths(),
              (Paths{home.path("Library/Caches/tool"), home.path(".cache/tool"), home.path(".var/app/tool/cache")}));
}

// A cache holding model checkpoints, found by content at any depth, is reviewed with the
// download's cost as its consequence; a cache of other data stays a safe default.
TEST(AppCacheItemsTest, CachesHoldingModelWeightsAreReviewed) {
    test::TempHome home;
    // The pip cache holds a nested file with no extension and a .bin of only 10,000 bytes, below
    // the size at which a .bin counts as weights, so only the other two caches are reviewed.
    home.file(".cache/whisper/medium.pt", 10'000);
    // Found four levels down, and the extension matches whatever its case.
    home.file(".cache/diffusers/models--x/snapshots/abc/unet/model.SafeTensors", 10'000);
    home.file(".cache/pip/http/a/b/c/d", 10'000);
    home.file(".cache/pip/http/shader.bin", 10'000);
    const auto items = test::runStep(CleanupCatalog::appCaches, test::quietEnvironment(home.root())).items;
    EXPECT_EQ(test::idsOf(items), (Paths{"cache.diffusers", "cache.pip", "cache.whisper"}));
    ASSERT_EQ(items.size(), 3u);
    for (const auto* item : {&items[0], &items[2]}) {
        EXPECT_EQ(item->safety, Safety::review) << item->id;
        EXPECT_EQ(item->consequence, "Models download again the next time a program loads them, which can take hours.");
    }
    EXPECT_EQ(items[1].safety, Safety::safe);
    EXPECT_EQ(items[1].consequence, "The app rebuilds it as needed.");
}

// A name counts by its extension in any case, by a TensorFlow shard pattern, or by a full known
// name; a .bin counts by a known name, or by size at 10,000,000 bytes or more, as the pair
// 10,000,000 and 9,999,999 pins down.
TEST(AppCacheItemsTest, WeightsFilesByNameAndLargeBinBySize) {
    const struct {
        const char* name;
        std::int64_t bytes;
        bool weights;
    } cases[] = {{"model.pt", 0, true},           {"model.PTH", 0, true},       {"last.ckpt", 0, true},
                 {"x.safetensors", 0, true},      {"llama.gguf", 0, true},      {"enc.onnx", 0, true},
                 {"tf_model.h5", 0, true},        {"classifier.keras", 0, true}, {"detect.tflite", 0, true},
                 {"weights.NPZ", 0, true},        {"saved_model.pb", 0, true},  {"saved_model.pbtxt", 0, true},
                 {"variables.data-00000-of-00001", 0, true}, {"ckpt-3.data-00001-of-00002", 0, true},
                 {"pytorch_model.bin", 0, true},  {"ggml-tiny.en-q5_1.bin", 0, true},
                 {"weights.bin", 32'505'856, true}, {"shader.bin", 10'000'000, true}, {"shader.bin", 9'999'999, false},
                 {"notes.txt", 900'000'000, false}, {"pt", 0, false},       {"graph.pb", 0, false},
                 {"index.data-x-of-1", 0, false}, {"data-00000-of-00001", 0, false}};
    // A bare pt, a .pb other than saved_model's, and shard names without digits or without a stem
    // are no weights; size alone makes nothing but a .bin count.
    for (const auto& c : cases) EXPECT_EQ(ModelWeights::isWeightsFile(c.name, c.bytes), c.weights) << c.name;
}

// The shapes model downloads take besides a single checkpoint: a TensorFlow SavedModel folder,
// and a hub's checkpoint names that are links to hashed blobs. A link to a folder elsewhere is
// not followed: removing the cache removes the link, not what it leads to.
TEST(AppCacheItemsTest, SavedModelsAndLinkedWeightsAreFound) {
    test::TempHome home;
    // A SavedModel is found by saved_model.pb, though its variables folder holds no weights name.
    home.file(".cache/tfhub/models/m/1/saved_model.pb", 10'000);
    home.file(".cache/tfhub/models/m/1/variables/variables.index", 10'000);
    home.file(".cache/hub/blobs/3f2a9c", 10'000);
    // A weights name that is a link to a hashed blob counts by its own name.
    home.symlink(".cache/hub/snapshots/main/model.safetensors", "../../blobs/3f2a9c");
    home.file(".cache/linked/blobs/77e1", 12'000'000);
    // A .bin link counts by the size of the blob it leads to, 12,000,000 bytes, over the .bin
    // threshold.
    home.symlink(".cache/linked/snapshots/main/weights.bin", "../../blobs/77e1");
    home.file("elsewhere/model.pt", 10'000);
    // A link to a folder outside the cache is not entered, so the model.pt beyond it does not make
    // pointer a review.
    home.symlink(".cache/pointer/models", home.path("elsewhere"));
    home.file(".cache/plain/blobs/a1b2", 10'000);
    // A .bin link to a 10,000-byte blob is too small, and its name is no weights name, so plain
    // stays Safety::safe.
    home.symlink(".cache/plain/latest.bin", "blobs/a1b2");
    const auto items = test::runStep(CleanupCatalog::appCaches, test::quietEnvironment(home.root())).items;
    EXPECT_EQ(test::idsOf(items), (Paths{"cache.hub", "cache.linked", "cache.plain", "cache.pointer", "cache.tfhub"}));
    // Only plain and pointer stay Safety::safe; hub, linked and tfhub are reviewed.
    for (const auto& item : items)
        EXPECT_EQ(item.safety, item.id == "cache.plain" || item.id == "cache.pointer" ? Safety::safe : Safety::review)
            << item.id;
}

// An Electron app's Chromium caches in its ~/.config folder join its other caches; its
// settings and storage beside them are never offered, nor a claimed cache.
TEST(AppCacheItemsTest, ElectronCachesInTheConfigFolder) {
    test::TempHome home;
    // The first app's Cache, Code Cache and GPUCache join its ~/.cache folder; Local Storage, the
    // Preferences file and the plain app's settings are no caches, the hidden folder is skipped,
    // and the claimed app's only cache leaves it no item.
    for (const char* folder : {".config/Slack/Cache/Cache_Data", ".config/Slack/Code Cache/js", ".config/Slack/GPUCache",
                               ".config/Slack/Local Storage", ".cache/Slack", ".config/Editor/GPUCache",
                               ".config/.hidden/Cache", ".config/claimed/Cache", ".config/plain/settings"})
        home.dir(folder);
    home.text(".config/Slack/Preferences", "{}");
    const auto built = test::runStep(CleanupCatalog::appCaches, test::quietEnvironment(home.root()),
                                     {home.path(".config/claimed/Cache")});
    EXPECT_EQ(test::idsOf(built.items), (Paths{"cache.Editor", "cache.Slack"}));
    ASSERT_EQ(built.items.size(), 2u);
    EXPECT_EQ(built.items[0].action.paths(), Paths{home.path(".config/Editor/GPUCache")});
    // The Cache folder itself is offered, not the Cache_Data inside it, and ~/.cache comes before
    // the ~/.config folders.
    EXPECT_EQ(built.items[1].action.paths(),
              (Paths{home.path(".cache/Slack"), home.path(".config/Slack/Cache"), home.path(".config/Slack/Code Cache"),
                     home.path(".config/Slack/GPUCache")}));
    EXPECT_EQ(built.items[1].safety, Safety::safe);
}

// A mount under ~/.cache (the document portal's "doc", gvfs) is another file system: nothing
// of it is offered.
TEST(AppCacheItemsTest, MountPointsUnderTheCacheFolderAreNeverOffered) {
    test::TempHome home;
    home.dir(".cache/doc");
    home.dir(".cache/real");
    // runInMountNamespace gives an empty answer when no mount namespace can be made; the <no
    // tmpfs> answer covers a namespace without the right to mount.
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(home.path(".cache/doc"))) return std::string("<no tmpfs>");
        // Written after the mount, so the file lies on the tmpfs and not on the home's file
        // system.
        home.file(".cache/doc/by-app/file", 10);
        std::string ids;
        for (const auto& item : test::runStep(CleanupCatalog::appCaches, test::quietEnvironment(home.root())).items)
            ids += item.id + " ";
        return ids;
    });
    if (!answer || *answer == "<no tmpfs>") GTEST_SKIP() << test::kNoMountNamespace;
    // The doc mount gives no item although it holds a file; only the real folder does.
    EXPECT_EQ(*answer, "cache.real ");
}

} // namespace
} // namespace tidra
