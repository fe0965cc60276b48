// sfxpack.exe as a vendor on Windows runs it, and installers built by it and by the natively
// built sfxpack: the installer starts and loads its package, the system's own resource reader
// finds it, and every action kind's data, applied by the installer's own appliers, turns the
// old product folder into the new one.
//
// The test manifest and its files are in tests/data/sfxpack (SFX_SFXPACK_DATA); ctest has the
// native sfxpack build the same manifest first (SFX_NATIVE_INSTALLER).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "authoring/pe/installer_identity.h"
#include "authoring/pe/pe_resources.h"
#include "authoring/platform/code_page.h"
#include "base/byte_reader.h"
#include "base/cp1251.h"
#include "common/archive_bytes.h"
#include "common/failure_message.h"
#include "driver/driver.h"
#include "engine/byte_patch_win32.h"
#include "engine/resource_patch_win32.h"
#include "flow/silent_run_win32.h"
#include "package/update_file.h"

namespace sfx::test {
namespace {

constexpr uint16_t kEnglish = 0x0409;

bool RunningUnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

DWORD RunSfxpack(const std::string& arguments) {
  Program sfxpack(SiblingPath("sfxpack.exe"), arguments);
  return sfxpack.WaitForExit(60000).value_or(999);
}

// A folder of the build host given by ctest: Wine shows the host's root as drive Z:.
std::string HostPath(const char* variable) {
  const char* value = std::getenv(variable);
  EXPECT_NE(value, nullptr) << variable << " is not set: run this test through ctest";
  std::string path = value == nullptr ? "" : value;
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string DataFile(const std::string& name) { return HostPath("SFX_SFXPACK_DATA") + "\\" + name; }

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The package as the installer finds it: through the system's resource reader.
std::optional<std::vector<uint8_t>> PackageResource(const std::string& installer) {
  HMODULE module = LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_NE(module, nullptr) << installer << " does not load as a PE file";
  if (module == nullptr) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  if (HRSRC found = FindResourceA(module, "LR4", MAKEINTRESOURCEA(10))) {
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    bytes = std::vector<uint8_t>(data, data + SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

std::optional<std::string> Resource(const std::string& file, const char* type, const char* name) {
  HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return std::nullopt;
  std::optional<std::string> bytes;
  if (HRSRC found = FindResourceExA(module, type, name, kEnglish)) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    bytes = std::string(data, SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// What the installer's update run does with one item, by the same appliers; the run itself
// (pages, log, size and existence checks, backups) is not in the installer yet. Once it is,
// this test runs the installer on Product instead and reads its log.
void ApplyLikeTheUpdateRun(const TFileItem& item, const std::string& product) {
  const std::string target = product + (item.Path.empty() ? "" : item.Path + "\\") + item.OriginName;
  switch (item.Action) {
    case ActionResourcePatch:
      ApplyResourcePatch(Wide(target), item);
      break;
    case ActionBytePatch: {
      ASSERT_EQ(item.CheckSize, 1);
      ASSERT_EQ(ReadFileBytes(target).size(), static_cast<std::size_t>(item.Size)) << "the size check fails";
      ApplyBytePatch(Wide(target), item);
      break;
    }
    case ActionReplaceFile:
      DeleteFileA(target.c_str());
      WriteFileBytes(target, item.Data);
      break;
    case ActionDeleteFile:
      DeleteFileA(target.c_str());
      break;
    case ActionRunFile:
      // Opening a file starts another program; it is enough here that the target is there.
      EXPECT_TRUE(FileExists(target)) << target;
      break;
    default:
      FAIL() << "unexpected action " << item.Action;
  }
}

TEST(Sfxpack, BuildsAnInstallerThatLoadsAndCarriesEveryActionKind) {
  TempFolder folder;
  const std::string installer = folder.File("setup.exe");
  // No --stub: the stub is the sfxpatch.exe beside sfxpack.exe.
  ASSERT_EQ(RunSfxpack("build " + Quoted(DataFile("all-actions.manifest")) + " -o " + Quoted(installer)), 0u);

  Program program(installer);
  EXPECT_TRUE(ShowsAPageAndCloses(program)) << "the installer did not load its package";

  const auto package = PackageResource(installer);
  ASSERT_TRUE(package) << "the system finds no LR4 resource";
  ASSERT_EQ(RunSfxpack("extract " + Quoted(installer) + " -o " + Quoted(folder.File("package.lr4"))), 0u);
  EXPECT_EQ(ReadFileBytes(folder.File("package.lr4")), *package);

  TUpdateFile update;
  ByteReader stream(*package);
  update.LoadFromStream(stream);
  EXPECT_EQ(update.ProjectName, "Проверка 2.0"_cp1251);
  EXPECT_EQ(update.FormCaption, "Обновление «Проверки»"_cp1251);
  EXPECT_EQ(update.DocumentText, "Лицензионное соглашение.\r\nПрочтите его.\r\n"_cp1251);
  EXPECT_EQ(update.Picture.Width(), 2);
  ASSERT_EQ(update.Items.size(), 6u);

  const std::string product = folder.File("product\\");
  CreateDirectoryA(product.c_str(), nullptr);
  CreateDirectoryA((product + "data").c_str(), nullptr);
  for (const char* name : {"readme.txt", "gone.txt", "data\\notes.txt"}) {
    WriteFileBytes(product + name, ReadFileBytes(DataFile("old\\" + std::string(name))));
  }
  ASSERT_TRUE(CopyFileA(SiblingPath("fixture_resources.exe").c_str(), (product + "app.exe").c_str(), FALSE));
  for (const TFileItem& item : update.Items) {
    SCOPED_TRACE(item.OriginName);
    EXPECT_EQ(FailureMessage([&] { ApplyLikeTheUpdateRun(item, product); }), "");
  }

  for (const char* name : {"readme.txt", "data\\notes.txt", "data\\added.txt"}) {
    EXPECT_EQ(Text(ReadFileBytes(product + name)), Text(ReadFileBytes(DataFile("new\\" + std::string(name))))) << name;
  }
  EXPECT_FALSE(FileExists(product + "gone.txt"));
  const std::string app = product + "app.exe";
  EXPECT_EQ(Resource(app, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(1)), "rcdata one, replaced");
  EXPECT_EQ(Resource(app, "MYTYPE", "ITEM"), "mytype item, replaced");
  EXPECT_EQ(Resource(app, MAKEINTRESOURCEA(300), MAKEINTRESOURCEA(7)), "a resource added by the update");
  EXPECT_EQ(Resource(app, "MYTYPE", MAKEINTRESOURCEA(5)), "mytype-five") << "a resource the patch leaves alone";
  // Windows deletes a resource queued with no data; Wine 8 accepts the deletion and keeps it.
  if (RunningUnderWine()) {
    EXPECT_EQ(Resource(app, MAKEINTRESOURCEA(10), "NAMED"), "rcdata-named") << "Wine now deletes: assert it everywhere";
  } else {
    EXPECT_EQ(Resource(app, MAKEINTRESOURCEA(10), "NAMED"), std::nullopt);
  }
}

TEST(Sfxpack, NativeAndWindowsBuildsWriteTheSameInstaller) {
  TempFolder folder;
  const std::string installer = folder.File("setup.exe");
  ASSERT_EQ(RunSfxpack("build " + Quoted(DataFile("all-actions.manifest")) + " -o " + Quoted(installer) + " --stub " +
                       Quoted(SiblingPath("sfxpatch.exe"))),
            0u);
  const std::string native = HostPath("SFX_NATIVE_INSTALLER");
  EXPECT_EQ(ReadFileBytes(native), ReadFileBytes(installer));
  Program program(native);
  EXPECT_TRUE(ShowsAPageAndCloses(program)) << "the natively built installer did not load its package";
}

TEST(Sfxpack, ReplacesAnEarlierOutputAndLeavesItWhenItFails) {
  TempFolder folder;
  const std::string installer = folder.File("setup.exe");
  WriteFileBytes(installer, std::vector<uint8_t>{'o', 'l', 'd'});
  const std::string build = "build " + Quoted(folder.File("m.manifest")) + " -o " + Quoted(installer);
  WriteFileBytes(folder.File("m.manifest"), std::vector<uint8_t>{'[', 'u', 'p', 'd', 'a', 't', 'e', ']', '\n'});
  EXPECT_EQ(RunSfxpack(build), 1u) << "no language";
  EXPECT_EQ(Text(ReadFileBytes(installer)), "old");
  EXPECT_FALSE(FileExists(installer + ".partial"));

  const std::string good = "[update]\nlanguage = en\nproduct = Product\ncaption = Product Update\nbutton = Update\n";
  WriteFileBytes(folder.File("m.manifest"), std::vector<uint8_t>(good.begin(), good.end()));
  EXPECT_EQ(RunSfxpack(build), 0u);
  EXPECT_TRUE(PackageResource(installer));
  EXPECT_NE(RunSfxpack("build"), 0u) << "usage";
}

// A 16 x 16 icon file of one 32-bit image: BITMAPINFOHEADER (height doubled for the mask),
// the pixels bottom up, then the AND mask of 4 bytes a row.
std::vector<uint8_t> SmallIco() {
  std::vector<uint8_t> image(40 + 16 * 16 * 4 + 16 * 4, 0);
  const auto put32 = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(0, 40);
  put32(4, 16);
  put32(8, 32);
  image[12] = 1;   // planes
  image[14] = 32;  // bits
  for (std::size_t pixel = 0; pixel < 256; ++pixel) put32(40 + pixel * 4, 0xFF2080C0);
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
  ico[14] = static_cast<uint8_t>(image.size());
  ico[15] = static_cast<uint8_t>(image.size() >> 8);
  ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

std::wstring VersionText(const std::vector<uint8_t>& info, const std::wstring& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || value == nullptr) return L"(none)";
  return static_cast<const wchar_t*>(value);
}

// The stub's own icon: the system takes each of its images, the 48-pixel one stored as PNG.
TEST(Sfxpack, TheStubsOwnIconLoadsAtEachOfItsSizes) {
  HMODULE module = LoadLibraryExA(SiblingPath("sfxpatch.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC group = FindResourceA(module, "MAINICON", MAKEINTRESOURCEA(14));
  ASSERT_NE(group, nullptr);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  for (const int size : {16, 32, 48}) {
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
    ASSERT_NE(image, nullptr) << size;
    HICON icon = CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(module, image))),
                                          SizeofResource(module, image), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(module);
}

// The vendor's identity as customers see it: the system's version API reads the texts and
// numbers that the manifest gave, the icon group is the vendor's, and the installer still runs.
TEST(Sfxpack, TheInstallerCarriesTheVendorsIconAndVersionInformation) {
  TempFolder folder;
  WriteFileBytes(folder.File("editor.ico"), SmallIco());
  WriteFileBytes(folder.File("readme.txt"), std::vector<uint8_t>{'n', 'e', 'w'});
  const std::string manifest =
      "[update]\nlanguage = en\nproduct = Editor\ncaption = Editor Update\nbutton = Update\nicon = editor.ico\n"
      "company = Example Ltd\nproduct-version = 2.10.0.7\ndescription = Editor update\n"
      "copyright = \xC2\xA9 2026 Example Ltd\n[item]\nname = readme.txt\naction = replace\ndata = readme.txt\n";
  WriteFileBytes(folder.File("vendor.manifest"), std::vector<uint8_t>(manifest.begin(), manifest.end()));
  const std::string installer = folder.File("editor-update.exe");
  ASSERT_EQ(RunSfxpack("build " + Quoted(folder.File("vendor.manifest")) + " -o " + Quoted(installer)), 0u);

  const std::wstring wide(installer.begin(), installer.end());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version information";
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, size, info.data()));
  EXPECT_EQ(VersionText(info, L"CompanyName"), L"Example Ltd");
  EXPECT_EQ(VersionText(info, L"ProductName"), L"Editor");
  // An even number of characters: the last string ends off a 32-bit boundary.
  EXPECT_EQ(VersionText(info, L"ProductVersion"), L"2.10.0.7");
  EXPECT_EQ(VersionText(info, L"FileVersion"), L"2.10.0.7");
  EXPECT_EQ(VersionText(info, L"FileDescription"), L"Editor update");
  EXPECT_EQ(VersionText(info, L"LegalCopyright"), L"\u00A9 2026 Example Ltd");
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), L"editor-update.exe");
  EXPECT_EQ(VersionText(info, L"InternalName"), L"editor-update");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x0002000Au);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000007u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x0002000Au);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  // And inspect reads what Windows reads.
  const std::vector<uint8_t> bytes = ReadFileBytes(installer);
  const std::string listing = IdentityListing(ReadResources(PeImage(bytes)));
  for (const char* text : {"Example Ltd", "Editor update", "2.10.0.7", "editor-update.exe"}) {
    EXPECT_NE(listing.find(text), std::string::npos) << text << " in\n" << listing;
  }

  // The icon group the installer's windows load: the one image of the .ico file.
  HMODULE module = LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC group = FindResourceA(module, "MAINICON", MAKEINTRESOURCEA(14));
  ASSERT_NE(group, nullptr);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  ASSERT_EQ(SizeofResource(module, group), 20u);
  EXPECT_EQ(directory[4], 1);  // one image
  const int id = LookupIconIdFromDirectoryEx(directory, TRUE, 16, 16, LR_DEFAULTCOLOR);
  EXPECT_EQ(id, 1);
  HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));
  ASSERT_NE(image, nullptr);
  const std::vector<uint8_t> ico = SmallIco();
  EXPECT_EQ(SizeofResource(module, image), ico.size() - 22);
  HICON icon = CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(module, image))),
                                        SizeofResource(module, image), TRUE, 0x00030000, 16, 16, LR_DEFAULTCOLOR);
  EXPECT_NE(icon, nullptr) << "the system does not take the image as an icon";
  if (icon != nullptr) DestroyIcon(icon);
  FreeLibrary(module);

  Program program(installer);
  EXPECT_TRUE(ShowsAPageAndCloses(program)) << "the installer with the vendor's identity does not run";
}

// The code page tables against the system's own conversion.
TEST(Sfxpack, CodePagesAgreeWithTheSystem) {
  for (UINT code_page : {1251u, 1252u}) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const char one = static_cast<char>(byte);
      const std::string ours = DecodeFromCodePage(std::string(1, one), code_page);
      if (ours == "\xEF\xBF\xBD") continue;  // a byte the code page leaves undefined
      wchar_t wide = 0;
      ASSERT_EQ(MultiByteToWideChar(code_page, 0, &one, 1, &wide, 1), 1);
      char utf8[8] = {};
      const int length = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
      EXPECT_EQ(ours, std::string(utf8, static_cast<std::size_t>(length))) << code_page << " byte " << byte;
    }
  }
}

// A product folder in two versions, as a vendor has them: sfxpack.exe diffs them, picking each
// changed file's smallest form (a delta for a program whose code moved, one with stored
// stretches for an archive whose entries were rebuilt, a byte patch for a small change in
// place, the compressed file for a small text), builds the installer and
// verifies it; the installer, run without pages on a copy of the old folder, leaves the new
// one byte for byte. On a customer's folder whose program is another version, the run (all or
// nothing, as diff asks) changes no file and says so in its exit code.
TEST(Sfxpack, AnUpdateDiffedFromTwoFoldersInstallsThemByteForByte) {
  TempFolder folder;
  const std::vector<uint8_t> program = ReadFileBytes(SiblingPath("fixture_resources.exe"));
  ASSERT_GT(program.size(), 20000u);
  std::vector<uint8_t> program_2 = program;
  // New code early in the file moves everything after it.
  program_2.insert(program_2.begin() + 4096, program.begin() + 10000, program.begin() + 13000);
  program_2[program_2.size() / 2] ^= 0x01;
  std::vector<uint8_t> data(20000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  std::vector<uint8_t> data_2 = data;
  data_2[7777] ^= 0xFF;
  const auto bytes = [](std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  const std::map<std::string, std::vector<uint8_t>> old_files = {
      {"app.exe", program}, {"lib.jar", ArchiveBytes(1)}, {"data.bin", data}, {"readme.txt", bytes("version 1")},
      {"gone.txt", bytes("gone")}, {"same.txt", bytes("same")}};
  const std::map<std::string, std::vector<uint8_t>> new_files = {
      {"app.exe", program_2}, {"lib.jar", ArchiveBytes(2)}, {"data.bin", data_2}, {"readme.txt", bytes("version 2")},
      {"docs\\added.txt", bytes("added")}, {"same.txt", bytes("same")}};
  const auto write_folder = [](const std::string& root, const std::map<std::string, std::vector<uint8_t>>& files) {
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "docs").c_str(), nullptr);
    for (const auto& [name, content] : files) WriteFileBytes(root + name, content);
  };
  write_folder(folder.File("old\\"), old_files);
  write_folder(folder.File("new\\"), new_files);
  RemoveDirectoryA(folder.File("old\\docs").c_str());

  const std::string manifest = folder.File("update.manifest");
  const std::string installer = folder.File("setup.exe");
  ASSERT_EQ(RunSfxpack("diff " + Quoted(folder.File("old")) + " " + Quoted(folder.File("new")) + " -o " + Quoted(manifest)), 0u);
  const std::string text = Text(ReadFileBytes(manifest));
  for (const char* form : {"name = app.exe\naction = delta\n", "name = lib.jar\naction = delta\n",
                           "method = lzma-stored\n",
                           "name = data.bin\naction = bytes\n",
                           "name = readme.txt\naction = replace\n", "name = added.txt\naction = replace\n",
                           "name = gone.txt\naction = delete\n"}) {
    EXPECT_NE(text.find(form), std::string::npos) << form << text;
  }
  ASSERT_EQ(RunSfxpack("build " + Quoted(manifest) + " -o " + Quoted(installer)), 0u);
  EXPECT_EQ(RunSfxpack("verify " + Quoted(folder.File("old")) + " " + Quoted(folder.File("new")) + " " + Quoted(installer)), 0u);

  const auto install = [&](const std::string& product) {
    Program setup(installer, "/S " + Quoted("/D=" + product));
    return setup.WaitForExit(60000).value_or(999);
  };
  const std::string product = folder.File("product\\");
  write_folder(product, old_files);
  RemoveDirectoryA((product + "docs").c_str());
  EXPECT_EQ(install(product), 0u);
  for (const auto& [name, content] : new_files) EXPECT_EQ(ReadFileBytes(product + name), content) << name;
  EXPECT_EQ(FolderNames(product),
            (std::set<std::string>{"app.exe", "data.bin", "docs", "lib.jar", "readme.txt", "same.txt"}));
  EXPECT_EQ(FolderNames(product + "docs\\"), std::set<std::string>{"added.txt"});

  const std::string customer = folder.File("customer\\");
  std::map<std::string, std::vector<uint8_t>> other_version = old_files;
  other_version["app.exe"].back() ^= 0x01;
  write_folder(customer, other_version);
  EXPECT_EQ(install(customer), unsigned{kExitNothingChanged});
  for (const auto& [name, content] : other_version) EXPECT_EQ(ReadFileBytes(customer + name), content) << name;
}

// Programs that carry one library, as a product of many modules does: each new version has the
// library's same fix. diff puts them in one solid block, which costs far less than a delta of
// each; build, verify and the installer take it, and a customer's program of another version
// inside the block stops the whole run before anything changes.
TEST(Sfxpack, ProgramsThatShareAChangeTravelAsOneBlock) {
  TempFolder folder;
  const std::vector<uint8_t> library = ReadFileBytes(SiblingPath("fixture_resources.exe"));
  std::vector<uint8_t> library_2 = library;
  library_2.insert(library_2.begin() + 4096, library.begin() + 10000, library.begin() + 13000);
  for (std::size_t i = 5000; i < library_2.size(); i += 199) library_2[i] ^= 0x5A;
  std::map<std::string, std::vector<uint8_t>> old_files, new_files;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> own(3000 + 100 * i);
    for (std::size_t j = 0; j < own.size(); ++j) own[j] = static_cast<uint8_t>(((j + 7 * i) * 2654435761u) >> 13);
    const std::string name = "module" + std::to_string(i) + ".dll";
    old_files[name] = own;
    old_files[name].insert(old_files[name].end(), library.begin(), library.end());
    new_files[name] = own;
    new_files[name].insert(new_files[name].end(), library_2.begin(), library_2.end());
  }
  const auto write_folder = [](const std::string& root, const std::map<std::string, std::vector<uint8_t>>& files) {
    CreateDirectoryA(root.c_str(), nullptr);
    for (const auto& [name, content] : files) WriteFileBytes(root + name, content);
  };
  write_folder(folder.File("old\\"), old_files);
  write_folder(folder.File("new\\"), new_files);

  const std::string manifest = folder.File("update.manifest");
  const std::string installer = folder.File("setup.exe");
  ASSERT_EQ(RunSfxpack("diff " + Quoted(folder.File("old")) + " " + Quoted(folder.File("new")) + " -o " + Quoted(manifest)), 0u);
  const std::string text = Text(ReadFileBytes(manifest));
  for (const auto& [name, content] : new_files) {
    EXPECT_NE(text.find("name = " + name + "\naction = delta\n"), std::string::npos) << name << text;
  }
  EXPECT_NE(text.find("block = "), std::string::npos) << text;
  ASSERT_EQ(RunSfxpack("build " + Quoted(manifest) + " -o " + Quoted(installer)), 0u);
  EXPECT_EQ(RunSfxpack("verify " + Quoted(folder.File("old")) + " " + Quoted(folder.File("new")) + " " + Quoted(installer)), 0u);
  // Four copies of the library's change, paid for about once: the same update without the
  // block, a delta for each program, is larger.
  std::string apart;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, 8, "block = ") != 0) apart += text.substr(at, end - at) + "\n";
  }
  const std::string apart_manifest = folder.File("apart.manifest");
  WriteFileBytes(apart_manifest, std::vector<uint8_t>(apart.begin(), apart.end()));
  ASSERT_EQ(RunSfxpack("build " + Quoted(apart_manifest) + " -o " + Quoted(folder.File("apart.exe"))), 0u);
  EXPECT_LT(ReadFileBytes(installer).size(), ReadFileBytes(folder.File("apart.exe")).size());

  const auto install = [&](const std::string& product) {
    Program setup(installer, "/S " + Quoted("/D=" + product));
    return setup.WaitForExit(60000).value_or(999);
  };
  const std::string product = folder.File("product\\");
  write_folder(product, old_files);
  EXPECT_EQ(install(product), 0u);
  for (const auto& [name, content] : new_files) EXPECT_EQ(ReadFileBytes(product + name), content) << name;
  EXPECT_EQ(FolderNames(product).size(), new_files.size());

  const std::string customer = folder.File("customer\\");
  std::map<std::string, std::vector<uint8_t>> other_version = old_files;
  other_version["module2.dll"].back() ^= 0x01;
  write_folder(customer, other_version);
  EXPECT_EQ(install(customer), unsigned{kExitNothingChanged});
  for (const auto& [name, content] : other_version) EXPECT_EQ(ReadFileBytes(customer + name), content) << name;
}

// Names and folders in any letters, as sfxpack.exe takes them on Windows: UTF-8 within (its
// code page, by its manifest), whatever the system's code page is. A folder named in Polish and
// Russian, given on the command line, holds Cyrillic file names: diff writes them into the
// manifest in UTF-8, build and verify find the files, and inspect lists the names as they are.
class WideFolder {
 public:
  explicit WideFolder(const std::string& parent) : root_(Widen(parent) + L"\u0141\u00F3d\u017A \u0441\u0431\u043E\u0440\u043A\u0430\\") {
    EXPECT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  }
  ~WideFolder() { Remove(root_); }
  WideFolder(const WideFolder&) = delete;
  WideFolder& operator=(const WideFolder&) = delete;

  static std::wstring Widen(std::string_view utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
  }
  const std::wstring& Root() const { return root_; }
  void Write(const std::string& utf8_name, std::string_view content) const {
    const std::wstring path = root_ + Widen(utf8_name);
    for (std::size_t slash = path.find(L'\\', root_.size()); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
      CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << utf8_name;
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }

 private:
  static void Remove(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          Remove(folder + name + L"\\");
        } else {
          DeleteFileW((folder + name).c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring root_;
};

struct Outcome {
  DWORD ExitCode = 999;
  std::string Output;  // standard output and error, as written
};

// sfxpack.exe with a command line in UTF-16, as a console passes letters of any script. Its
// output goes to a new file in Folder.
Outcome RunSfxpackWide(const std::wstring& arguments, const std::wstring& folder) {
  static int runs = 0;
  const std::wstring output_file = folder + L"output-" + std::to_wstring(++runs) + L".txt";
  SECURITY_ATTRIBUTES inherited{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
  HANDLE output = CreateFileW(output_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(output, INVALID_HANDLE_VALUE);
  const std::string exe = SiblingPath("sfxpack.exe");
  std::wstring command = L"\"" + WideFolder::Widen(exe) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  Outcome outcome;
  // No CREATE_NO_WINDOW: Wine then gives the program no standard handles of ours.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &outcome.ExitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(output);
  HANDLE written = CreateFileW(output_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[65536];
  DWORD size = 0;
  ReadFile(written, buffer, sizeof buffer, &size, nullptr);
  CloseHandle(written);
  outcome.Output.assign(buffer, size);
  return outcome;
}

TEST(Sfxpack, TakesNamesAndFoldersInAnyLettersAsUtf8) {
  TempFolder temp;
  const WideFolder folder(temp.Path());
  const std::string report = "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt";             // Отчёт.txt
  const std::string plan = "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B\\"
                           "\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.txt";                          // Документы\план.txt
  folder.Write("old\\" + report, "version 1 of the report");
  folder.Write("old\\readme.txt", "same");
  folder.Write("new\\" + report, "version 2 of the report");
  folder.Write("new\\readme.txt", "same");
  folder.Write("new\\" + plan, "a plan");
  const std::wstring& root = folder.Root();
  const std::wstring quoted_root = L"\"" + root;
  const std::wstring& log = root;

  const Outcome diff = RunSfxpackWide(L"diff " + quoted_root + L"old\" " + quoted_root + L"new\" -o " + quoted_root + L"update.manifest\"", log);
  ASSERT_EQ(diff.ExitCode, 0u) << diff.Output;
  HANDLE manifest_file = CreateFileW((root + L"update.manifest").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(manifest_file, INVALID_HANDLE_VALUE) << "diff wrote no manifest under the folder's own name";
  char buffer[16384];
  DWORD size = 0;
  ReadFile(manifest_file, buffer, sizeof buffer, &size, nullptr);
  CloseHandle(manifest_file);
  const std::string manifest(buffer, size);
  for (const std::string& line : {std::string("language = ru\n"), "name = " + report + "\n", std::string("folder = \xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B\n"),
                                  std::string("name = \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.txt\n")}) {
    EXPECT_NE(manifest.find(line), std::string::npos) << line << " in\n" << manifest;
  }

  const Outcome build = RunSfxpackWide(L"build " + quoted_root + L"update.manifest\" -o " + quoted_root + L"setup.exe\"", log);
  ASSERT_EQ(build.ExitCode, 0u) << build.Output;
  const Outcome verify = RunSfxpackWide(L"verify " + quoted_root + L"old\" " + quoted_root + L"new\" " + quoted_root + L"setup.exe\"", log);
  EXPECT_EQ(verify.ExitCode, 0u) << verify.Output;
  const Outcome inspect = RunSfxpackWide(L"inspect " + quoted_root + L"setup.exe\"", log);
  EXPECT_EQ(inspect.ExitCode, 0u) << inspect.Output;
  for (const std::string& name : {report, std::string("\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.txt")}) {
    EXPECT_NE(inspect.Output.find(name), std::string::npos) << name << " in\n" << inspect.Output;
  }
}

}  // namespace
}  // namespace sfx::test
