// Installers built by the native embedder, checked by the system: the loader runs them, and
// the resource API finds the package, the icon group and the manifest in them.
#include <gtest/gtest.h>

#include <memory>

#include "authoring/package_writer.h"
#include "authoring/pe_embed.h"
#include "driver/driver.h"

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
  EXPECT_EQ(program.WaitForExit(), 0u);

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

}  // namespace
}  // namespace sfx::test
