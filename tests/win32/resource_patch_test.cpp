// Resource patches applied to a real PE file: fixture_resources.exe, whose resources are
// RCDATA 1 "rcdata-one", RCDATA NAMED "rcdata-named", MYTYPE 5 "mytype-five" and MYTYPE ITEM
// "mytype-item", all in language 0x0409.
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "authoring/codec/patch_writer.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "codec/resource_patch_data.h"
#include "common/overlay_bytes.h"
#include "driver/driver.h"
#include "engine/full_path_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/patched_copy_win32.h"
#include "engine/resource_patch_win32.h"
#include "pe/pe_headers.h"

namespace sfx::test {
namespace {

constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kRussian = 0x0419;
constexpr uint16_t kRcData = 10;

bool RunningUnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// An item viewing Data, as the loaded package's items do: the caller keeps Data alive.
TFileItem PatchItem(std::span<const uint8_t> data) {
  return TFileItem{.Action = ActionResourcePatch, .Data = data, .DataSize = static_cast<int32_t>(data.size())};
}

std::string ApplyError(const std::string& target, const TFileItem& item) {
  return FailureMessage([&] { ApplyResourcePatch(Wide(target), item); });
}

const char* KeyArgument(const ResourceKeySource& key) {
  if (const auto* id = std::get_if<uint16_t>(&key)) return MAKEINTRESOURCEA(*id);
  return std::get<std::string>(key).c_str();
}

std::string Describe(const ResourceKeySource& key) {
  if (const auto* id = std::get_if<uint16_t>(&key)) {
    std::string text = "#";
    return text += std::to_string(*id);
  }
  return std::get<std::string>(key);
}

// The resource's bytes as the system loads them from File, or nothing when it has none.
std::optional<std::string> ReadResource(const std::string& file, const ResourceKeySource& type,
                                        const ResourceKeySource& name, uint16_t language = kEnglish) {
  HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_NE(module, nullptr) << file << " is no longer a loadable PE file";
  if (module == nullptr) return std::nullopt;
  std::optional<std::string> bytes;
  if (HRSRC found = FindResourceExA(module, KeyArgument(type), KeyArgument(name), language)) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    bytes = std::string(data, SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

std::vector<uint8_t> Text(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct Known {
  ResourceKeySource Type;
  ResourceKeySource Name;
  std::string Content;
};

// The four resources of the fixture, one per combination of numeric and named type and name.
const std::vector<Known>& FixtureResources() {
  static const std::vector<Known> known = {
      {uint16_t{kRcData}, uint16_t{1}, "rcdata-one"},
      {uint16_t{kRcData}, std::string("NAMED"), "rcdata-named"},
      {std::string("MYTYPE"), uint16_t{5}, "mytype-five"},
      {std::string("MYTYPE"), std::string("ITEM"), "mytype-item"},
  };
  return known;
}

class ResourcePatch : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = folder_.File("target.exe");
    ASSERT_TRUE(CopyFileA(SiblingPath("fixture_resources.exe").c_str(), target_.c_str(), FALSE));
    for (const auto& known : FixtureResources()) {
      ASSERT_EQ(ReadResource(target_, known.Type, known.Name), known.Content) << "fixture " << Describe(known.Name);
    }
  }
  // The patch works on a copy beside the target: whatever happened, none is left.
  void TearDown() override {
    for (const std::string& name : FolderNames(folder_.Path())) {
      EXPECT_FALSE(name.starts_with("sfx") && name.ends_with(".tmp")) << "left beside the target: " << name;
    }
  }

  TempFolder folder_;
  std::string target_;
};

TEST_F(ResourcePatch, ReplacesAndAddsInAllFourTypeAndNameCombinations) {
  std::vector<ResourceEntrySource> entries;
  for (const auto& known : FixtureResources()) {
    entries.push_back({.Type = known.Type, .Name = known.Name, .Data = Text("new " + known.Content)});
  }
  const std::vector<Known> added = {
      {uint16_t{300}, uint16_t{7}, "added 300/7"},
      {uint16_t{kRcData}, std::string("FRESH"), "added RCDATA/FRESH"},
      {std::string("NEWTYPE"), uint16_t{9}, "added NEWTYPE/9"},
      {std::string("NEWTYPE"), std::string("THING"), std::string("added\0binary", 12)},
  };
  for (const auto& known : added) entries.push_back({.Type = known.Type, .Name = known.Name, .Data = Text(known.Content)});
  // The same type and name in another language is another resource.
  entries.push_back({.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .LanguageId = kRussian, .Data = Text("russian")});

  ASSERT_EQ(ApplyError(target_, PatchItem(WriteResourcePatch(entries))), "");
  for (const auto& known : FixtureResources()) {
    EXPECT_EQ(ReadResource(target_, known.Type, known.Name), "new " + known.Content) << Describe(known.Type)
                                                                                    << "/" << Describe(known.Name);
  }
  for (const auto& known : added) {
    EXPECT_EQ(ReadResource(target_, known.Type, known.Name), known.Content) << Describe(known.Type) << "/"
                                                                          << Describe(known.Name);
  }
  EXPECT_EQ(ReadResource(target_, uint16_t{kRcData}, uint16_t{1}, kRussian), "russian");
}

TEST_F(ResourcePatch, UntouchedResourcesStay) {
  auto patch = WriteResourcePatch({{.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .Data = Text("changed")}});
  ASSERT_EQ(ApplyError(target_, PatchItem(patch)), "");
  EXPECT_EQ(ReadResource(target_, uint16_t{kRcData}, uint16_t{1}), "changed");
  for (const auto& known : std::span(FixtureResources()).subspan(1)) {
    EXPECT_EQ(ReadResource(target_, known.Type, known.Name), known.Content) << Describe(known.Name);
  }
}

// Windows deletes a resource queued with no data. Wine 8 accepts the deletion and writes the
// update, but the resource is still there afterwards: there, the file keeps all four.
TEST_F(ResourcePatch, SizeZeroDeletesInAllFourCombinations) {
  std::vector<ResourceEntrySource> entries;
  for (const auto& known : FixtureResources()) entries.push_back({.Type = known.Type, .Name = known.Name});
  ASSERT_EQ(ApplyError(target_, PatchItem(WriteResourcePatch(entries))), "");
  const bool wine = RunningUnderWine();
  for (const auto& known : FixtureResources()) {
    auto left = ReadResource(target_, known.Type, known.Name);
    if (wine) {
      EXPECT_EQ(left, known.Content) << "Wine now deletes resources: assert the deletion everywhere";
    } else {
      EXPECT_EQ(left, std::nullopt) << Describe(known.Type) << "/" << Describe(known.Name) << " not deleted";
    }
  }
}

TEST_F(ResourcePatch, NoEntriesLeavesTheResourcesAsTheyWere) {
  for (int32_t count : {0, -3}) {
    ASSERT_EQ(ApplyError(target_, PatchItem(WriteResourcePatch({}, count))), "") << count;
  }
  for (const auto& known : FixtureResources()) {
    EXPECT_EQ(ReadResource(target_, known.Type, known.Name), known.Content) << Describe(known.Name);
  }
}

TEST_F(ResourcePatch, BadPatchDataBeginsNothingAndLeavesTheFileUnchanged) {
  const auto before = ReadFileBytes(target_);
  std::vector<ResourceEntrySource> good = {
      {.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .Data = Text("first")},
      {.Type = std::string("MYTYPE"), .Name = std::string("ITEM"), .Data = Text("second")},
      {.Type = uint16_t{kRcData}, .Name = std::string("NAMED"), .Data = Text("third")},
  };
  auto complete = WriteResourcePatch(good);
  struct Case {
    const char* why;
    std::vector<uint8_t> data;
    std::string message;
    std::optional<int32_t> data_size;  // replaces the data's length as DataSize
  };
  std::vector<Case> cases = {
      {"third entry cut short", {complete.begin(), complete.end() - 2}, kStreamReadError},
      {"no data", {}, kStreamReadError},
      {"count beyond the entries", WriteResourcePatch(good, 4), kStreamReadError},
  };
  auto with = [&](ResourceEntrySource bad) {
    auto entries = good;
    entries.push_back(std::move(bad));
    return WriteResourcePatch(entries);
  };
  cases.push_back({"type 0", with({.Type = uint16_t{0}, .Name = uint16_t{1}, .Data = Text("x")}), kInvalidResourcePatch});
  cases.push_back({"name 0", with({.Type = uint16_t{kRcData}, .Name = uint16_t{0}, .Data = Text("x")}),
                   kInvalidResourcePatch});
  cases.push_back({"negative size", with({.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .ResourceSize = -1}),
                   kInvalidResourcePatch});
  cases.push_back({"negative DataSize", complete, kStreamWriteError, -1});

  for (const auto& c : cases) {
    TFileItem item = PatchItem(c.data);
    if (c.data_size) item.DataSize = *c.data_size;
    EXPECT_EQ(ApplyError(target_, item), c.message) << c.why;
    EXPECT_TRUE(ReadFileBytes(target_) == before) << c.why << ": file changed";
  }
}

bool IsSystemError(const std::string& message) {
  return message.rfind("System Error.  Code: ", 0) == 0 || message == "A call to an OS function failed";
}

TEST_F(ResourcePatch, TargetsThatAreNoWritablePeFileGiveTheSystemError) {
  const auto patch_data = WriteResourcePatch({{.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .Data = Text("x")}});
  const TFileItem patch = PatchItem(patch_data);

  // The file is opened before the system's resource update begins, so a missing one is named
  // with the system's reason (Wine's resource update itself would give none).
  std::string missing = ApplyError(folder_.File("missing.exe"), patch);
  EXPECT_EQ(missing, "Cannot open file \"" + folder_.File("missing.exe") + "\". " + SystemErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA(folder_.File("missing.exe").c_str()), INVALID_FILE_ATTRIBUTES) << "created";

  std::string text_file = folder_.File("notes.txt");
  WriteFileBytes(text_file, Text("not a PE file at all"));
  std::string not_pe = ApplyError(text_file, patch);
  EXPECT_TRUE(IsSystemError(not_pe)) << not_pe;
  EXPECT_EQ(ReadFileBytes(text_file), Text("not a PE file at all"));

  // A file that another program holds open, even only for reading, cannot be rewritten: the
  // update does not begin, the file is said to be in use, and it stays as it was.
  const auto before = ReadFileBytes(target_);
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    {
      UniqueHandle other(CreateFileA(target_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(other);
      std::string locked = ApplyError(target_, patch);
      EXPECT_EQ(locked, "Cannot open file \"" + target_ + "\". " + SystemErrorText(ERROR_SHARING_VIOLATION))
          << "share " << share;
    }
    EXPECT_TRUE(ReadFileBytes(target_) == before) << "share " << share << ": locked file changed";
  }
}

// Data after the image (an overlay). Windows' resource update drops it and the applier
// appends it again; Wine 8's keeps it, moved along with the grown image, but leaves the
// certificate directory at the table's old offset, which the applier then corrects. So under
// Wine these tests show that the overlay is kept exactly once and that the directory follows
// its table; that a dropped overlay is restored is proven on bytes by the native tests
// (pe_overlay_test.cpp), not here.
class ResourcePatchWithOverlay : public ResourcePatch {
 protected:
  // Appends Data on an 8-byte boundary, as a certificate table must lie, with the certificate
  // directory pointing at Data's table when it has one. The overlay is everything after the
  // image: the fixture's own (the linker leaves its symbol table there), then Data.
  void AppendOverlay(const std::vector<uint8_t>& data, bool certificate_table) {
    auto file = ReadFileBytes(target_);
    image_end_ = PeHeaders(file).EndOfRawData();
    file.resize((file.size() + 7) / 8 * 8, 0);
    data_in_overlay_ = file.size() - image_end_;
    file.insert(file.end(), data.begin(), data.end());
    if (certificate_table) {
      const auto field = static_cast<std::size_t>(PeHeaders(file).DirectoryOffset(kPeCertificateDirectory));
      PutU32(file, field, static_cast<uint32_t>(image_end_ + data_in_overlay_ + kTableInOverlay));
      PutU32(file, field + 4, kTableSize);
    }
    WriteFileBytes(target_, file);
    overlay_.assign(file.begin() + static_cast<std::ptrdiff_t>(image_end_), file.end());
    data_head_.assign(data.begin(), data.begin() + 64);
  }

  // Replaces one resource, adds one large enough to grow the resource section, deletes one.
  void ApplyAddReplaceDelete() {
    const auto patch = WriteResourcePatch({
        {.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .Data = Text("replaced")},
        {.Type = std::string("NEWTYPE"), .Name = std::string("THING"), .Data = PatternBytes(20'000, 77)},
        {.Type = std::string("MYTYPE"), .Name = std::string("ITEM")},
    });
    ASSERT_EQ(ApplyError(target_, PatchItem(patch)), "");
  }

  void ExpectPatchedAndRunning() {
    EXPECT_EQ(ReadResource(target_, uint16_t{kRcData}, uint16_t{1}), "replaced");
    const auto added = PatternBytes(20'000, 77);
    EXPECT_EQ(ReadResource(target_, std::string("NEWTYPE"), std::string("THING")), std::string(added.begin(), added.end()));
    // Wine keeps deleted resources (see SizeZeroDeletesInAllFourCombinations).
    if (!RunningUnderWine()) {
      EXPECT_EQ(ReadResource(target_, std::string("MYTYPE"), std::string("ITEM")), std::nullopt);
    }
    Program program(target_);
    EXPECT_EQ(program.WaitForExit(), DWORD{0});
  }

  // The file ends with the overlay, after its image, and holds it once. Returns where it starts.
  std::size_t ExpectOverlayOnceAtTheEnd() {
    const auto file = ReadFileBytes(target_);
    EXPECT_GE(file.size(), overlay_.size());
    if (file.size() < overlay_.size()) return 0;
    const std::size_t start = file.size() - overlay_.size();
    EXPECT_TRUE(std::equal(overlay_.begin(), overlay_.end(), file.begin() + static_cast<std::ptrdiff_t>(start)));
    EXPECT_GE(start, PeHeaders(file).EndOfRawData());
    EXPECT_GT(start, image_end_) << "the resources did not grow the image";
    EXPECT_EQ(Occurrences(file, data_head_), 1u);
    // The overlay's copy, kept beside the target during the update, is gone once it is back.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder_.File("sfx*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left beside the target: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return start;
  }

  uint64_t image_end_ = 0;
  std::size_t data_in_overlay_ = 0;
  std::vector<uint8_t> overlay_;
  std::vector<uint8_t> data_head_;  // the first bytes of the appended data, found only there
};

TEST_F(ResourcePatchWithOverlay, AddReplaceAndDeleteKeepTheOverlayOnce) {
  AppendOverlay(PatternBytes(300'000, 5), false);
  ApplyAddReplaceDelete();
  ExpectPatchedAndRunning();
  ExpectOverlayOnceAtTheEnd();
}

TEST_F(ResourcePatchWithOverlay, TheCertificateDirectoryFollowsItsTable) {
  AppendOverlay(SignedOverlay(), true);
  ApplyAddReplaceDelete();
  ExpectPatchedAndRunning();
  const std::size_t start = ExpectOverlayOnceAtTheEnd();
  const auto file = ReadFileBytes(target_);
  const PeDataDirectory table = PeHeaders(file).Directory(kPeCertificateDirectory);
  EXPECT_EQ(table.Rva, start + data_in_overlay_ + kTableInOverlay);
  EXPECT_EQ(table.Rva % 8, 0u);
  ASSERT_EQ(table.Size, kTableSize);
  const auto expected = CertificateTable();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + table.Rva));
}

// The patch is made on a copy, which takes the target's place only once it is whole.
TEST_F(ResourcePatch, APatchedCopyHoldsTheResultAndLeavesTheTargetAsItWas) {
  const auto before = ReadFileBytes(target_);
  const auto patch = WriteResourcePatch({{.Type = uint16_t{kRcData}, .Name = uint16_t{1}, .Data = Text("changed")}});
  const ContainedTarget target(Wide(folder_.Path()), Wide(target_));
  std::unique_ptr<NewFileBeside> copy = ResourcePatchedCopy(target, PatchItem(patch));
  EXPECT_TRUE(ReadFileBytes(target_) == before);
  const std::string result = folder_.File("result.exe");
  WriteFileBytes(result, ContentOf(copy->Handle()));
  EXPECT_EQ(ReadResource(result, uint16_t{kRcData}, uint16_t{1}), "changed");
  EXPECT_EQ(ReadResource(result, std::string("MYTYPE"), std::string("ITEM")), "mytype-item");
  copy.reset();
  EXPECT_EQ(FolderNames(folder_.Path()), (std::set<std::string>{"result.exe", "target.exe"}));

  // Applied, the copy is moved over the target: a new file with the target's name.
  BY_HANDLE_FILE_INFORMATION old_file{}, new_file{};
  {
    UniqueHandle file(CreateFileA(target_.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    GetFileInformationByHandle(file.Get(), &old_file);
  }
  ASSERT_EQ(ApplyError(target_, PatchItem(patch)), "");
  {
    UniqueHandle file(CreateFileA(target_.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    GetFileInformationByHandle(file.Get(), &new_file);
  }
  EXPECT_NE(new_file.nFileIndexLow, old_file.nFileIndexLow);
  EXPECT_TRUE(ReadFileBytes(target_) == ReadFileBytes(result));
}

// The system's resource update takes the copy by its name. Explorer, an indexer or a virus
// scanner often looks at a program just after it was written: taking the copy back waits for
// a program that holds it for a moment, and gives up with the system's reason when it holds
// it longer (the copy then goes once it is let go). A file put in the copy's place meanwhile
// is not taken for it.
TEST_F(ResourcePatch, ACopyLentByNameIsWaitedForAndTakenBackOnlyWhileItIsOurs) {
  const ContainedTarget target(Wide(folder_.Path()), Wide(target_));
  for (DWORD held_ms : {DWORD{1000}, kHeldForAMomentMs + 2000}) {
    SCOPED_TRACE(held_ms);
    auto copy = std::make_unique<NewFileBeside>(target, "Cannot create file", Wide(target_));
    const std::string path = PathForMessages(copy->Path());
    UniqueHandle holder;
    std::thread release;
    const std::string failure = FailureMessage([&] {
      copy->LendByName([&] {
        holder = UniqueHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        release = std::thread([&] {
          Sleep(held_ms);
          holder.Reset();
        });
      });
    });
    release.join();
    if (held_ms < kHeldForAMomentMs) {
      EXPECT_EQ(failure, "");
      DWORD written = 0;
      EXPECT_TRUE(WriteFile(copy->Handle(), "ours", 4, &written, nullptr)) << "not taken back";
    } else {
      EXPECT_EQ(failure, "Cannot open file \"" + path + "\". " + SystemErrorText(ERROR_SHARING_VIOLATION));
    }
    copy.reset();
  }

  NewFileBeside copy(target, "Cannot create file", Wide(target_));
  const std::string path = PathForMessages(copy.Path());
  const std::string planted = folder_.File("planted.exe");
  WriteFileBytes(planted, Text("planted"));
  EXPECT_EQ(FailureMessage([&] {
              copy.LendByName([&] { ASSERT_TRUE(MoveFileExA(planted.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)); });
            }),
            "Cannot open file \"" + path + "\". It was replaced by another program");
  EXPECT_EQ(copy.Handle(), nullptr);
  EXPECT_EQ(ReadFileBytes(path), Text("planted"));
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace sfx::test
