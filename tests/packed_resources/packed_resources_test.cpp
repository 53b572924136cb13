// The phone's resources: staged by the build with their index, read back through SDL's file
// streams, unpacked into the app's storage once per version, and served from there to every
// loader (prefabs, pictures, fonts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "app/PhoneFolders.h"
#include "engine/core/paths.h"
#include "engine/core/resource_unpacker.h"
#include "engine/core/resources.h"
#include "engine/render/packed_files.h"
#include "engine/text/font_library.h"
#include "engine/ui/services.h"
#include "tests/backend/test_folder.h"

namespace {

namespace fs = std::filesystem;
using tramzo::testing::freshTestFolder;

// Gives the whole file as bytes, so binary files can be compared as strings.
std::string slurp(const fs::path& file) { return engine::read_file_contents(file); }

// Creates missing parent folders and replaces an existing file. Binary mode keeps the bytes
// unchanged, and the temporary stream closes at the end of its statement, so the file can be read
// straight away.
void spill(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A packed set as the build stages it: the files and an index naming them; `version` stands in
// for the sha256 line.
void writePackedSet(const fs::path& dir, const std::map<std::string, std::string>& files, const std::string& version) {
  // Clears the old set first, so a file that is absent from the new version is really gone from
  // the pack.
  fs::remove_all(dir);
  std::string index = "tramzo-resources 1\nsha256 " + version + "\n";
  // The map is ordered by path, so the index lines are too. A file b.txt holding "bbb" becomes the
  // line "3 b.txt".
  for (const auto& [path, bytes] : files) {
    spill(dir / path, bytes);
    index += std::to_string(bytes.size()) + " " + path + "\n";
  }
  spill(dir / engine::kResourceIndexName, index);
}

// The process-wide folders as they were, put back after each test.
class PackedResources : public ::testing::Test {
 protected:
  void SetUp() override { savedRoots = engine::Resources::instance().roots(); }
  // Also runs after a failed assertion, so a test that stops early does not leave its folders to
  // the next one.
  void TearDown() override {
    engine::Resources::instance().set_roots(savedRoots);
    engine::set_persistent_data_path(savedData);
  }
  std::vector<fs::path> savedRoots;
  // Read when the fixture is constructed, before the test body can change the path.
  fs::path savedData = engine::persistent_data_path();
};

TEST_F(PackedResources, TheStagedSetUnpackedOnThePhoneServesPrefabsPicturesAndFonts) {
  const fs::path staged = TRAMZO_STAGED_ASSETS_DIR;
  // Checked in both directions: first every listed file must exist with its listed size, then
  // every file found must be listed.
  const auto listed = engine::parse_resource_index(slurp(staged / engine::kResourceIndexName));
  std::set<std::string> names;
  for (const auto& file : listed) {
    names.insert(file.path);
    EXPECT_EQ(fs::file_size(staged / file.path), file.size) << file.path;
    EXPECT_FALSE(file.path.ends_with(".svg") || file.path.ends_with(".sox")) << "a build recipe was staged: " << file.path;
  }
  // The index does not list itself and is skipped. generic_string() gives forward slashes, the
  // form used for names in the index.
  for (const auto& entry : fs::recursive_directory_iterator(staged))
    if (entry.is_regular_file() && entry.path().filename() != engine::kResourceIndexName)
      EXPECT_TRUE(names.count(fs::relative(entry.path(), staged).generic_string())) << entry.path() << " not listed";
  // Takes the last matching name in sorted order and cuts the four characters of ".png", because
  // picture_file() is asked for a name without its extension.
  std::string picture;
  for (const auto& name : names)
    if (name.starts_with("UI/") && name.ends_with(".png")) picture = name.substr(0, name.size() - 4);
  ASSERT_FALSE(picture.empty()) << "no generated picture was staged";
  for (const char* wanted : {"Common/Tooltip.prefab.json", "Common/AIModel/model.onnx", "Fonts/NotoSansArabic-Regular.ttf"})
    EXPECT_TRUE(names.count(wanted)) << wanted;

  const fs::path storage = freshTestFolder();
  // Unpacks the staged files and points the process-wide folders at the copy. The loaders below
  // are given no folder, so they can only find it through that shared state.
  const fs::path unpacked = client::use_phone_folders(storage, engine::render::sdl_packed_file_reader(staged.string()));

  EXPECT_EQ(engine::persistent_data_path(), storage);
  EXPECT_EQ(unpacked, storage / "resources");
  // The name leaves out ".json", while the file compared next is Common/Tooltip.prefab.json.
  const auto tooltip = engine::Resources::instance().load<engine::TextAsset>("Common/Tooltip.prefab");
  EXPECT_EQ(tooltip->text(), slurp(fs::path(TRAMZO_RESOURCE_DIR) / "Common/Tooltip.prefab.json"));
  // Compares the path as well as the content elsewhere, because a file found in the build's own
  // folders would have the same bytes.
  EXPECT_EQ(fs::path(engine::ui::Services::picture_file(picture)), unpacked / (picture + ".png"));
  EXPECT_EQ(fs::path(engine::text::FontFiles::bundled().arabic_regular), unpacked / "Fonts/NotoSansArabic-Regular.ttf");
  EXPECT_EQ(slurp(unpacked / "Fonts/NotoSansArabic-Regular.ttf"),
            slurp(fs::path(TRAMZO_GENERATED_RESOURCE_DIR) / "Fonts/NotoSansArabic-Regular.ttf"));
}

TEST_F(PackedResources, ASecondStartCopiesNothingAndANewVersionReplacesTheOldCopy) {
  const fs::path root = freshTestFolder();
  const fs::path pack = root / "apk-assets", storage = root / "files" / "resources";
  // Made once, before the pack is written, and used again after its files are replaced, so it must
  // open them at each call.
  const auto read = engine::render::sdl_packed_file_reader(pack.string());
  // The length 3 is given because the first byte is zero and would otherwise end the string. These
  // bytes also show up any text conversion on the way.
  writePackedSet(pack, {{"Common/a.txt", "first"}, {"UI/b.bytes", std::string("\0\x01\xff", 3)}}, "v1");

  EXPECT_TRUE(engine::unpack_resources(read, storage).copied);
  EXPECT_EQ(slurp(storage / "UI/b.bytes"), std::string("\0\x01\xff", 3));
  // The deleted file serves as a marker: had the second call copied anything, it would be back.
  fs::remove(storage / "Common/a.txt");  // a second start of the same version does not look
  EXPECT_FALSE(engine::unpack_resources(read, storage).copied);
  EXPECT_FALSE(fs::exists(storage / "Common/a.txt"));

  // Version 2 changes one file and drops UI/b.bytes, so the old copy must be replaced as a whole
  // and not just written over.
  writePackedSet(pack, {{"Common/a.txt", "second"}}, "v2");
  const auto result = engine::unpack_resources(read, storage);
  EXPECT_TRUE(result.copied);
  // Counts the files of the new set, without the index.
  EXPECT_EQ(result.files, 1u);
  EXPECT_EQ(slurp(storage / "Common/a.txt"), "second");
  EXPECT_FALSE(fs::exists(storage / "UI/b.bytes")) << "a file of the old version stayed";
}

TEST_F(PackedResources, ABadPackedSetNamesTheFaultAndKeepsThePreviousCopy) {
  struct Case {
    // Each row damages a good version 2 pack in one way and gives a part of the error that must
    // name that fault.
    const char* what;
    std::function<void(const fs::path& pack)> spoil;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a listed file is missing", [](const fs::path& p) { fs::remove(p / "b.txt"); }, "packed resource missing: b.txt"},
      {"a file is shorter than listed", [](const fs::path& p) { spill(p / "b.txt", "bb"); },
       "b.txt has 2 bytes, the index says 3"},
      {"no index", [](const fs::path& p) { fs::remove(p / engine::kResourceIndexName); }, "have no resources.index"},
      {"another kind of index", [](const fs::path& p) { spill(p / engine::kResourceIndexName, "3 b.txt\n"); },
       "the first line is not"},
      {"a size that is no number",
       [](const fs::path& p) { spill(p / engine::kResourceIndexName, "tramzo-resources 1\nsha256 v2\nthree b.txt\n"); },
       "line 3: expected SIZE PATH"},
      {"a path that climbs out",
       [](const fs::path& p) { spill(p / engine::kResourceIndexName, "tramzo-resources 1\nsha256 v2\n3 ../b.txt\n"); },
       "\"../b.txt\" is not a path inside the set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so the damage done by one row cannot affect the next.
    const fs::path root = freshTestFolder();
    const fs::path pack = root / "apk-assets", storage = root / "resources";
    const auto read = engine::render::sdl_packed_file_reader(pack.string());
    // A good version 1 is installed first, so there is a previous copy to lose.
    writePackedSet(pack, {{"a.txt", "old"}}, "v1");
    engine::unpack_resources(read, storage);
    const std::string oldIndex = slurp(storage / engine::kResourceIndexName);

    // a.txt is good and is listed before b.txt, so unpacking may already have handled one new file
    // when it meets the fault. That must not show in the stored copy.
    writePackedSet(pack, {{"a.txt", "new"}, {"b.txt", "bbb"}}, "v2");
    c.spoil(pack);
    try {
      engine::unpack_resources(read, storage);
      // Reached only when nothing was thrown. It records the failure and lets the checks below
      // still run.
      ADD_FAILURE() << "a bad set was taken";
    } catch (const engine::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The old file, the old index and the absence of b.txt together show that the copy is still
    // entirely version 1, not a mix of the two.
    EXPECT_EQ(slurp(storage / "a.txt"), "old");
    EXPECT_EQ(slurp(storage / engine::kResourceIndexName), oldIndex);
    EXPECT_FALSE(fs::exists(storage / "b.txt"));
  }
}

}  // namespace
