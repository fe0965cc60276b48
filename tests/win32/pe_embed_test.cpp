// Installers built by the native embedder, checked by the system: the loader runs them, the
// resource API finds the package, the icon group and the manifest in them, the image tools
// agree with their checksum, and they hold the same resources as the system's own resource
// update writes into the same stub, and the loader maps their package instead of reading it.
#include <windows.h>
#include <imagehlp.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "authoring/package/package_writer.h"
#include "authoring/pe/pe_embed.h"
#include "driver/driver.h"
#include "driver/resource_update_win32.h"

namespace sfx::test {
namespace {

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

std::string MakeNativeInstaller(const TempFolder& folder, std::span<const uint8_t> package) {
  std::string path = folder.File("setup.exe");
  WriteFileBytes(path, Installer(ReadFileBytes(SiblingPath("sfxpatch.exe")), package));
  return path;
}

std::vector<uint8_t> ResourceBytes(HMODULE module, const char* name, const char* type) {
  HRSRC info = FindResourceA(module, name, type);
  if (info == nullptr) return {};
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, info)));
  return {data, data + SizeofResource(module, info)};
}

TEST(PeEmbed, NativeInstallerRunsAndKeepsItsResources) {
  UpdateSource update;
  update.ProjectName = "Product";
  update.Language = 1;
  update.Items.push_back({.OriginName = "a.bin", .Action = 3, .Data = {1, 2, 3, 4, 5}});
  const std::vector<uint8_t> package = WriteIni(PackageIni(update));
  TempFolder folder;
  const std::string installer = MakeNativeInstaller(folder, package);

  Program program(installer);
  EXPECT_TRUE(ShowsAPageAndCloses(program));

  UniqueModule module(LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module) << "error " << GetLastError();
  EXPECT_EQ(ResourceBytes(module.get(), "LR4", MAKEINTRESOURCEA(10)), package);
  EXPECT_NE(FindResourceA(module.get(), "MAINICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
  const auto manifest = ResourceBytes(module.get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  EXPECT_NE(std::string(manifest.begin(), manifest.end()).find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(FindResourceA(module.get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)), nullptr);  // RT_VERSION
}

TEST(PeEmbed, NativeInstallerWithBadMagicShowsTheLoadError) {
  IniFile bad;
  bad.Magic = "cFx";
  TempFolder folder;
  Program program(MakeNativeInstaller(folder, WriteIni(bad)));
  auto box = program.WaitForDialog();
  ASSERT_TRUE(box) << "no error box";
  EXPECT_EQ(box->Text, L"Exception: cFg!>cFx");
  ASSERT_TRUE(ClickButton(box->Window, L"OK"));
  EXPECT_EQ(program.WaitForExit(), 1u);
}

TEST(PeEmbed, ChecksumIsTheOneTheImageToolsCompute) {
  TempFolder folder;
  const std::string installer = MakeNativeInstaller(folder, std::vector<uint8_t>(1001, 0x5A));  // odd length
  DWORD in_header = 0;
  DWORD computed = 0;
  ASSERT_EQ(MapFileAndCheckSumA(installer.c_str(), &in_header, &computed), CHECKSUM_SUCCESS);
  EXPECT_NE(in_header, 0u);
  EXPECT_EQ(in_header, computed);
}

// Wine maps a section straight from the file only where it starts on a page boundary in the
// file; a section that starts anywhere else it reads into memory in full as it maps the image.
// Windows pages every section in on demand. So once the image is mapped, and before anything
// has read the package, almost none of its pages may be in memory. The stub as built has its
// resources where its linker put them (the 64-bit one between two pages); with bytes after its
// image, the embedder adds a new section behind them, at an offset that, aligned to the file
// alignment alone, would lie between two pages.
TEST(PeEmbed, TheLoaderMapsThePackageInsteadOfReadingIt) {
  constexpr std::size_t kPage = 0x1000;
  std::vector<uint8_t> built = ReadFileBytes(SiblingPath("sfxpatch.exe"));
  std::vector<uint8_t> with_overlay = built;
  with_overlay.resize(built.size() + 0x1200 - built.size() % kPage, 0);
  const std::vector<uint8_t> package(std::size_t{8} << 20, 0x5A);
  for (const auto* stub : {&built, &with_overlay}) {
    SCOPED_TRACE(stub == &built ? "stub as built" : "stub with bytes after its image");
    TempFolder folder;
    const std::string installer = folder.File("setup.exe");
    WriteFileBytes(installer, Installer(*stub, package));

    UniqueModule module(LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "error " << GetLastError();
    HRSRC info = FindResourceA(module.get(), "LR4", MAKEINTRESOURCEA(10));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(SizeofResource(module.get(), info), package.size());
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module.get(), info)));
    ASSERT_NE(data, nullptr);
    const uintptr_t first_page = (reinterpret_cast<uintptr_t>(data) + kPage - 1) / kPage * kPage;
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages(package.size() / kPage - 1);
    for (std::size_t i = 0; i < pages.size(); ++i) pages[i].VirtualAddress = reinterpret_cast<void*>(first_page + i * kPage);
    ASSERT_TRUE(QueryWorkingSetEx(GetCurrentProcess(), pages.data(), static_cast<DWORD>(pages.size() * sizeof(pages[0]))))
        << "error " << GetLastError();
    const auto resident = std::count_if(pages.begin(), pages.end(), [](const auto& page) { return page.VirtualAttributes.Valid != 0; });
    EXPECT_LT(static_cast<std::size_t>(resident), pages.size() / 10) << resident << " of " << pages.size() << " pages in memory";
    // Mapped, the package still reads as it was written.
    EXPECT_TRUE(std::all_of(data, data + package.size(), [](uint8_t b) { return b == 0x5A; }));
  }
}

// "TYPE/NAME/LANGUAGE" to the bytes of every resource of a file, as the system's resource
// reader enumerates and loads them. (Our own reader is no judge here: Wine's resource update
// lets the data run past the section's virtual size, which a loaded image would cut off.)
class SystemResources {
 public:
  explicit SystemResources(const std::string& file)
      : module_(LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    EXPECT_TRUE(module_) << file;
    if (module_) EnumResourceTypesA(module_.get(), &OnType, reinterpret_cast<LONG_PTR>(this));
  }
  const std::map<std::string, std::string>& All() const { return all_; }

 private:
  static std::string Id(LPCSTR id) {
    return IS_INTRESOURCE(id) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(id)) : std::string(id);
  }
  static BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR self) {
    EnumResourceNamesA(module, type, &OnName, self);
    return TRUE;
  }
  static BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self) {
    EnumResourceLanguagesA(module, type, name, &OnLanguage, self);
    return TRUE;
  }
  static BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR self) {
    HRSRC found = FindResourceExA(module, type, name, language);
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    reinterpret_cast<SystemResources*>(self)->all_[Id(type) + "/" + Id(name) + "/" + std::to_string(language)] =
        std::string(data, SizeofResource(module, found));
    return TRUE;
  }

  UniqueModule module_;
  std::map<std::string, std::string> all_;
};

TEST(PeEmbed, HoldsTheSameResourcesAsTheSystemsResourceUpdateWrites) {
  TempFolder folder;
  const std::vector<uint8_t> package = WriteIni(PackageIni(UpdateSource{.ProjectName = "Same"}));
  const std::string by_system = folder.File("system.exe");
  EmbedPackageWithSystemApi(SiblingPath("sfxpatch.exe"), package, by_system);
  const std::string ours = MakeNativeInstaller(folder, package);
  const SystemResources expected(by_system);
  EXPECT_EQ(SystemResources(ours).All(), expected.All());
  EXPECT_EQ(expected.All().at("#10/LR4/0"), std::string(package.begin(), package.end()));
}

}  // namespace
}  // namespace sfx::test
