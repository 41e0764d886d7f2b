#include "files/ImageModule.h"

#include "core/files/PhotoFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tidra {
namespace {

using test::TempHome;

// This binary links the decoders in, so it never opens the module.
TEST(ImageModuleTest, LinkedEntriesNeedNoModule) {
    const auto& loaded = ImageModule::load();
    ASSERT_NE(loaded.entries, nullptr);
    EXPECT_EQ(loaded.failure, "");
    EXPECT_EQ(loaded.entries->thumbnail, &PhotoThumbnail::make);
}

// Whatever stands where the module should be, the photo screens need a reason to show, never
// a crash.
TEST(ImageModuleTest, AFolderWithoutAUsableModuleGivesAReason) {
    TempHome home;
    home.text("notElf/libtidra-images.so", "not a shared object");
    // A real shared object, but not ours.
    std::filesystem::copy_file("/lib/x86_64-linux-gnu/libz.so.1", home.dir("other") + "/libtidra-images.so");
    struct Case {
        std::vector<std::string> folders;
        std::string saying;
    };
    const std::vector<Case> cases = {
        {{}, "libtidra-images.so"},
        {{home.path("missing")}, "missing/libtidra-images.so"},
        {{home.path("notElf")}, "notElf/libtidra-images.so"},
        {{home.path("other")}, "has no picture decoders"},
        // The first folder's reason: the one a person looks in first.
        {{home.path("missing"), home.path("notElf")}, "missing/libtidra-images.so"},
    };
    for (const auto& c : cases) {
        const auto opened = ImageModule::open(c.folders);
        EXPECT_EQ(opened.entries, nullptr) << c.saying;
        EXPECT_NE(opened.failure.find(c.saying), std::string::npos) << opened.failure;
    }
}

#ifdef TIDRA_IMAGE_MODULE_FOLDER
// The module as the program opens it decodes as the linked-in code does.
TEST(ImageModuleTest, TheBuiltModuleDecodesAsTheLinkedCode) {
    TempHome home;
    const auto photo = home.path("shot.jpg");
    test::PhotoFixture::write(photo, 640, 480, 3);
    const auto opened = ImageModule::open({home.path("missing"), TIDRA_IMAGE_MODULE_FOLDER});
    ASSERT_NE(opened.entries, nullptr) << opened.failure;
    EXPECT_NE(opened.entries->thumbnail, &PhotoThumbnail::make);
    const auto viaModule =
        opened.entries->thumbnail(photo, PhotoThumbnail::maximumSide, PhotoThumbnail::Reduction::careful, {});
    const auto linked = PhotoThumbnail::make(photo);
    ASSERT_TRUE(viaModule && linked);
    EXPECT_EQ(viaModule->width, linked->width);
    EXPECT_EQ(viaModule->height, linked->height);
    EXPECT_EQ(viaModule->rgb, linked->rgb);
}
#endif

} // namespace
} // namespace tidra
