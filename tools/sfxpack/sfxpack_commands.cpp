/*
 * Parses sfxpack's command line with CLI11 and runs one of six commands: build, inspect, extract,
 * diff, embed or verify. The parser fills one shared Options record, and only the fields of the
 * chosen command are set. Before anything is written, build and embed load the package and compare
 * what it uses with what the stub can do, and they refuse a stub that would misread it. Errors,
 * filesystem errors and out-of-memory each become one line and a failure exit code; a usage
 * mistake gets its own code.
 */
#include "sfxpack_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>

#include "authoring/diff/diff_manifest.h"
#include "authoring/diff/folder_diff.h"
#include "authoring/manifest/manifest.h"
#include "authoring/package/build_warnings.h"
#include "authoring/package/cached_item_data.h"
#include "authoring/package/item_data_cache.h"
#include "authoring/package/package_build.h"
#include "authoring/package/package_listing.h"
#include "authoring/package/package_verify.h"
#include "authoring/pe/installer_identity.h"
#include "authoring/pe/installer_stub.h"
#include "authoring/pe/pe_embed.h"
#include "authoring/pe/pe_image.h"
#include "authoring/platform/file_io.h"
#include "authoring/platform/utf8_path.h"
#include "base/byte_reader.h"
#include "base/error.h"
#include "codec/block_data.h"
#include "codec/delta_data.h"
#include "package/item_data.h"
#include "package/update_file.h"
#include "sfxpack_usage.h"
#include "terminal_progress.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStubName = "sfxpatch.exe";

// Singular only for exactly 1, so 0 gives "0 bytes".
std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// Runs Work; an Error that does not say which file it is about gets File's name in front.
template <typename Work>
auto AboutFile(const std::string& file, Work&& work) {
  // Every Error from Work is rethrown with File's name and a colon in front; other exceptions pass
  // unchanged, and Work's result is returned as it is.
  try {
    return work();
  } catch (const Error& failure) {
    throw Error(file + ": " + failure.Message());
  }
}

// A --stub that was given wins; otherwise sfxpatch.exe must sit beside the running program. An
// error while checking for it counts as absent.
std::string StubPath(const std::string& given, const SfxpackHost& host) {
  if (!given.empty()) return given;
  const fs::path beside = host.ProgramPath.parent_path() / kStubName;
  std::error_code error;
  if (!fs::exists(beside, error)) {
    throw Error(std::string("no ") + kStubName + " beside sfxpack (\"" + TextOfPath(beside) +
                "\"): give the installer stub with --stub");
  }
  return TextOfPath(beside);
}

// The stub's bytes; anything but a stub of ours (or an installer made from one) is refused
// before any work is done.
std::vector<uint8_t> ReadStub(const std::string& path) {
  std::vector<uint8_t> stub = ReadWholeFile(path);
  if (!IsInstallerStub(stub)) throw Error(path + " is not an installer stub");
  return stub;
}

// The package as the installer would load it: one that it would refuse is refused here, and
// so is one that the stub would misread: delta items for a stub that would pass over them, an
// item table for one that would find no items, deltas with stored stretches for one that
// would refuse them as damaged, an all-or-nothing run for one that would change files one by
// one, a compressed picture or document for one that would not show them, or solid blocks for
// one that would refuse them as damaged.
void CheckPackageLoads(std::span<const uint8_t> package, const std::string& name, std::span<const uint8_t> stub,
                       const std::string& stub_name) {
  // The package is loaded fully, with Name in front of any failure, before its features are
  // compared with the stub's.
  TUpdateFile update;
  AboutFile(name, [&] {
    ByteReader stream(package);
    OutOfMemoryAsError([&] { update.LoadFromStream(stream); });
  });
  // Any rebuild item needs a stub that applies deltas.
  const bool deltas = std::any_of(update.Items.begin(), update.Items.end(),
                                  [](const TFileItem& item) { return item.Action == ActionRebuildFile; });
  if (deltas && !StubAppliesDeltas(stub)) {
    throw Error(stub_name + " is an installer stub from before delta items, which it would pass over: use the "
                            "sfxpatch.exe that comes with this sfxpack");
  }
  if (update.ItemsInTable() && !StubReadsItemTable(stub)) {
    throw Error(stub_name + " is an installer stub from before item tables, which would find no items in this "
                            "package: use the sfxpatch.exe that comes with this sfxpack");
  }
  // The first byte of a stored rebuild item's data names its delta method, and empty data names
  // none. Each check below refuses only when the package uses the feature and the stub lacks it.
  const auto any_delta_by = [&](uint8_t method) {
    return std::any_of(update.Items.begin(), update.Items.end(), [&](const TFileItem& item) {
      return item.Action == ActionRebuildFile && item.Codec == kCodecStored && !item.Data.empty() &&
             item.Data[0] == method;
    });
  };
  const bool stored_stretches = any_delta_by(kDeltaLzmaStoredStretches);
  if (stored_stretches && !StubAppliesStoredStretches(stub)) {
    throw Error(stub_name + " is an installer stub from before deltas with stored stretches, which it would "
                            "refuse as damaged: use the sfxpatch.exe that comes with this sfxpack");
  }
  if (update.AllOrNothing != 0 && !StubRunsAllOrNothing(stub)) {
    throw Error(stub_name + " is an installer stub from before all-or-nothing runs, which would change files one "
                            "by one: use the sfxpatch.exe that comes with this sfxpack");
  }
  if (update.SettingsCompressed() && !StubReadsCompressedSettings(stub)) {
    throw Error(stub_name + " is an installer stub from before compressed pictures and documents, which it would "
                            "not show: use the sfxpatch.exe that comes with this sfxpack");
  }
  if (any_delta_by(kDeltaBlock) && !StubAppliesBlocks(stub)) {
    throw Error(stub_name + " is an installer stub from before solid blocks, which it would refuse as damaged: use "
                            "the sfxpatch.exe that comes with this sfxpack");
  }
  if (any_delta_by(kDeltaLzmaInflated) && !StubAppliesInflatedDeltas(stub)) {
    throw Error(stub_name + " is an installer stub from before deltas between inflated forms, which it would refuse "
                            "as damaged: use the sfxpatch.exe that comes with this sfxpack");
  }
  if (update.NamesUtf8 != 0 && !StubReadsUtf8Names(stub)) {
    throw Error(stub_name + " is an installer stub from before names in UTF-8, which it would take for other letters "
                            "and find no file: use the sfxpatch.exe that comes with this sfxpack");
  }
}

// Each warning gets its own prefixed line; an empty list prints nothing.
void Warn(const std::vector<std::string>& warnings, std::ostream& err) {
  for (const std::string& warning : warnings) err << "sfxpack: warning: " << warning << "\n";
}

// A stub that is no PE file, or one that cannot take the package, is named in the message.
void WriteInstallerFile(std::span<const uint8_t> stub, const std::string& stub_name, std::span<const uint8_t> package,
                        const std::string& path, Progress& progress, const InstallerIdentity& identity = {}) {
  // Opened before any byte is written, so a failure below leaves no installer: the OutputFile's
  // destructor removes the partial file.
  OutputFile out(path);
  {
    // The stage's total is the stub's and the package's bytes. Its scope closes before Commit, so
    // progress ends once the bytes are written.
    const ProgressStage stage(progress, "Writing", stub.size() + package.size());
    AboutFile(stub_name, [&] {
      WriteInstaller(stub, package, [&](std::span<const uint8_t> bytes) {
        // The package comes as one piece: in steps, the progress moves while it is written.
        constexpr std::size_t kStep = 1 << 20;
        for (std::size_t at = 0; at < bytes.size(); at += kStep) {
          // The last step may be short: 2.5 MB goes out as 1 MB, 1 MB, then 0.5 MB.
          const auto step = bytes.subspan(at, std::min(kStep, bytes.size() - at));
          out.Write(step);
          progress.Advance(step.size());
        }
      }, identity);
    });
  }
  // Marked executable, on systems that have such a mark.
  out.Commit(true);
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A package begins with its magic, as the installer reads it: a counted "cFg", in any case.
bool LooksLikePackage(std::span<const uint8_t> file) {
  constexpr std::string_view kMagic = "\3\0\0\0cfg";
  if (file.size() < kMagic.size()) return false;
  for (std::size_t i = 0; i < kMagic.size(); ++i) {
    if ((file[i] | (i >= 4 ? 0x20 : 0)) != static_cast<uint8_t>(kMagic[i])) return false;
  }
  return true;
}

// An installer (a PE file with a package, or a stub of ours) or a package.
bool LooksLikeInstallerOrPackage(std::span<const uint8_t> file) {
  // A PE file counts only when it is a stub of ours or PackageIn finds a package in it; any other
  // file is judged by the magic alone.
  if (IsPeFile(file)) {
    if (IsInstallerStub(file)) return true;
    try {
      // Only an Error counts as no package; other exceptions propagate.
      PackageIn(file);
      return true;
    } catch (const Error&) {
      return false;
    }
  }
  return LooksLikePackage(file);
}

// What the vendor should hear about the manifest that diff writes: no items, or names that
// build would refuse.
std::vector<std::string> DiffWarnings(const std::string& manifest, const std::string& output, std::size_t items) {
  // Both warnings can come at once. The manifest is parsed only to collect its message, and the
  // result is dropped.
  std::vector<std::string> warnings;
  if (items == 0) warnings.push_back(output + ": the update has no items: the two folders hold the same files");
  try {
    ParseManifest(manifest, output);
  } catch (const Error& failure) {
    warnings.push_back(failure.Message());
  }
  return warnings;
}

// One record for every command, filled by CLI11. Embed reads OUT into Output, and extract reads
// its -o into Package.
struct Options {
  std::string Manifest;
  std::string Output;
  std::string Stub;
  std::string File;
  std::string OldFolder;
  std::string NewFolder;
  std::string Package;
  bool Force = false;
};

// Every refusal comes before the output is opened: the manifest is parsed, the stub read, the
// package built and checked, and the identity made, and only then are warnings printed and the
// installer written.
void Build(const Options& options, const SfxpackHost& host, Progress& progress, std::ostream& out, std::ostream& err) {
  // Read as bytes and parsed as text; the manifest's path labels any parse error.
  const std::vector<uint8_t> text = ReadWholeFile(options.Manifest);
  const Manifest manifest =
      ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), options.Manifest);
  const std::string stub_path = StubPath(options.Stub, host);
  const std::vector<uint8_t> stub = ReadStub(stub_path);
  // Files that the manifest names are relative to its folder.
  const fs::path folder = PathOfText(options.Manifest).parent_path();
  // An item table is much smaller for an update of many small changes; an older stub gets
  // the sections it reads.
  const ItemLayout layout = StubReadsItemTable(stub) ? ItemLayout::Table : ItemLayout::Sections;
  // Compressed only where smaller, and only for a stub that reads compressed settings.
  const SettingsForm settings_form =
      StubReadsCompressedSettings(stub) ? SettingsForm::CompressedWhereSmaller : SettingsForm::AsTheyAre;
  // What diff made beside the manifest, where it still fits the files.
  const std::string cache_path = ItemDataCachePath(options.Manifest);
  ItemDataCache cache(cache_path, SFX_VERSION);
  CachedItemData cached(cache);
  const std::vector<uint8_t> package = BuildPackage(manifest, folder, progress, layout, settings_form, &cached);
  // A stub that would misread the package stops the build here, before any file is written.
  CheckPackageLoads(package, options.Manifest, stub, stub_path);
  const std::string output = OutputPath(options.Output, kInstallerName);
  // The identity is given the output's file name alone, without its folder.
  const InstallerIdentity identity = BuildIdentity(manifest, folder, TextOfPath(PathOfText(output).filename()));
  // Only a manifest that builds is worth warning about: a failure is one line.
  Warn(BuildWarnings(manifest, folder), err);
  Warn(cached.Warnings(cache_path), err);
  WriteInstallerFile(stub, stub_path, package, output, progress, identity);
  out << "Wrote " << output << ": " << manifest.Items.size() << (manifest.Items.size() == 1 ? " item" : " items")
      << ", a package of " << Bytes(package.size()) << ".";
  // Mentioned only when the cache supplied at least one form.
  if (cached.Taken() > 0) out << " " << cached.Taken() << " of its forms came from " << cache_path << ".";
  out << "\n";
}

void Inspect(const Options& options, std::ostream& out) {
  const std::vector<uint8_t> file = ReadWholeFile(options.File);
  // Refused up front, so a file of another kind gets a plain message rather than a loader error.
  if (!LooksLikeInstallerOrPackage(file)) throw Error(options.File + " is neither an installer nor a package");
  AboutFile(options.File, [&] {
    const std::span<const uint8_t> package = PackageIn(file);
    const bool installer = IsPeFile(file);
    const std::string listing = ListPackage(package);
    out << options.File << ": " << (installer ? "an installer carrying a package of " : "a package of ")
        << Bytes(package.size()) << "\n\n";
    // Only an installer has resources to list its identity from.
    if (installer) out << IdentityListing(ReadResources(PeImage(file))) << "\n";
    out << listing;
  });
}

void Extract(const Options& options, std::ostream& out) {
  const std::vector<uint8_t> file = ReadWholeFile(options.File);
  const std::span<const uint8_t> package = AboutFile(options.File, [&] {
    // Unlike inspect, a bare package is refused: it has no package in it to extract.
    if (!IsPeFile(file)) throw Error("not an installer (no PE file)");
    return PackageIn(file);
  });
  const std::string output = OutputPath(options.Package, kPackageFileName);
  // The package's bytes are written as they lie in the installer.
  WriteWholeFile(output, package);
  out << "Wrote " << output << ": a package of " << Bytes(package.size()) << ".\n";
}

void Diff(const Options& options, Progress& progress, std::ostream& out, std::ostream& err) {
  const std::string output = OutputPath(options.Output, kManifestName);
  // The forms chosen, kept for build, which would otherwise make them again.
  ItemDataCacheWriter cache(ItemDataCachePath(output), SFX_VERSION);
  // Each form that diff settles on is handed to the cache writer while the diff runs.
  const FolderDiff diff = DiffFolders(PathOfText(options.OldFolder), PathOfText(options.NewFolder),
                                     fs::absolute(PathOfText(output)).parent_path(), progress,
                                     [&](const ItemDataEntry& entry) { cache.Add(entry.Key, entry.Data); });
  Warn(diff.Warnings, err);
  // A manifest written before keeps the vendor's settings and comments; only the items are new.
  std::error_code error;
  // An existing regular file is kept unless --force is given; an error reading its status counts
  // as no file, so the manifest is written afresh.
  const bool keep = !options.Force && fs::is_regular_file(PathOfText(output), error);
  std::string manifest;
  if (keep) {
    const std::string existing = Text(ReadWholeFile(output));
    // Another file named by mistake is not written over.
    if (!HasSettingsSection(existing)) {
      throw Error(output + " exists and is no manifest (it has no [update] section): --force writes over it");
    }
    // The file's settings and comments stay; only the items come from the diff.
    manifest = KeepSettings(existing, diff.Manifest);
  } else {
    manifest = WithLanguageForNames(diff.Manifest);
  }
  // Warned about once the manifest text is final, so names are checked as build will see them.
  Warn(DiffWarnings(manifest, output, diff.ItemCount), err);
  // Written even with warnings, since the vendor edits it before build.
  WriteWholeFile(output, std::span(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size()));
  // A cache that cannot be written is only a warning, because the manifest is already written.
  if (const std::string unwritten = cache.Commit(); !unwritten.empty()) Warn({unwritten}, err);
  const std::size_t items = diff.ItemCount;
  out << "Wrote " << output << ": " << items << (items == 1 ? " item" : " items");
  // Solid blocks are mentioned only when diff made at least one.
  if (diff.Blocks > 0) {
    out << ", " << diff.BlockMembers << " of them in " << diff.Blocks
        << (diff.Blocks == 1 ? " solid block" : " solid blocks");
  }
  out << (keep ? ", its [update] settings kept. Run sfxpack build.\n"
               : ". Check its [update] settings, then run sfxpack build.\n");
}

// Unlike build, the stub must be named on the command line; none is looked for beside sfxpack.
void Embed(const Options& options, Progress& progress, std::ostream& out) {
  const std::vector<uint8_t> stub = ReadStub(options.Stub);
  const std::vector<uint8_t> package = ReadWholeFile(options.Package);
  // Any other file would fail deep in the loading, with a message that names no cause.
  if (!LooksLikePackage(package)) throw Error(options.Package + " is not a package");
  // The same stub checks as build, before anything is written.
  CheckPackageLoads(package, options.Package, stub, options.Stub);
  const std::string output = OutputPath(options.Output, kInstallerName);
  // No identity is passed, so the installer gets a default-constructed one.
  WriteInstallerFile(stub, options.Stub, package, output, progress);
  out << "Wrote " << output << ".\n";
}

void Verify(const Options& options, std::ostream& out) {
  const std::vector<uint8_t> file = ReadWholeFile(options.File);
  if (!LooksLikeInstallerOrPackage(file)) throw Error(options.File + " is neither an installer nor a package");
  // The package is taken from the installer, or is the file itself, and is applied to the old
  // folder and compared with the new one.
  const VerifyOutcome outcome = AboutFile(options.File, [&] {
    return VerifyPackage(PackageIn(file), PathOfText(options.OldFolder), PathOfText(options.NewFolder));
  });
  // Each problem is printed first, and then an Error with the count fails the command: three
  // problems end with "3 problems".
  for (const std::string& problem : outcome.Problems) out << problem << "\n";
  if (!outcome.Problems.empty()) {
    throw Error(options.File + " does not turn " + options.OldFolder + " into " + options.NewFolder + ": " +
                std::to_string(outcome.Problems.size()) + (outcome.Problems.size() == 1 ? " problem" : " problems"));
  }
  out << "Verified " << options.File << ": it turns " << options.OldFolder << " into " << options.NewFolder << " ("
      << outcome.FilesCompared << (outcome.FilesCompared == 1 ? " file" : " files") << " compared).\n";
}

}  // namespace

// Returns an exit code rather than exiting; the arguments, streams and host all come from the
// caller.
int RunSfxpack(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const SfxpackHost& host) {
  CLI::App app("sfxpack makes self-contained update installers: an installer stub (sfxpatch.exe) that carries an "
               "update package.",
               "sfxpack");
  // Exactly one command must be given.
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("sfxpack ") + SFX_VERSION);
  app.footer(std::string(kHelpFooter));
  // Bound to every command's options; only the command that was parsed runs below.
  Options options;

  CLI::App* build = app.add_subcommand("build", "Build an installer from a manifest (see docs/manifest.md)");
  build->add_option("MANIFEST", options.Manifest,
                    "The manifest: the update's settings and items; the files it names are relative to its folder")
      ->required();
  build->add_option("-o,--output", options.Output, "The installer to write (a folder: setup.exe in it)")->required();
  build->add_option("--stub", options.Stub, "The installer stub to copy (default: sfxpatch.exe beside sfxpack)");

  CLI::App* inspect = app.add_subcommand("inspect", "List the settings and items of an installer or a package");
  inspect->add_option("FILE", options.File, "An installer, or a bare package")->required();

  CLI::App* extract = app.add_subcommand("extract", "Write out the package that an installer carries");
  extract->add_option("INSTALLER", options.File, "The installer")->required();
  extract->add_option("-o,--output", options.Package, "The package file to write (a folder: package.lr4 in it)")
      ->required();

  CLI::App* diff = app.add_subcommand("diff", "Write the manifest of the update from one version of a folder to another");
  diff->add_option("OLD_DIR", options.OldFolder, "The product folder as installed now")->required();
  diff->add_option("NEW_DIR", options.NewFolder, "The product folder as the update leaves it")->required();
  diff->add_option("-o,--output", options.Output,
                   "The manifest to write (a folder: update.manifest in it); one that exists keeps its [update] "
                   "settings and comments, and gets new items")
      ->required();
  diff->add_flag("--force", options.Force, "Write the manifest afresh, settings and all");

  CLI::App* embed = app.add_subcommand("embed", "Write a copy of a stub that carries a ready package");
  embed->add_option("STUB", options.Stub, "The installer stub")->required();
  embed->add_option("PACKAGE", options.Package, "The package")->required();
  embed->add_option("OUT", options.Output, "The installer to write (a folder: setup.exe in it)")->required();

  CLI::App* verify = app.add_subcommand(
      "verify", "Apply an installer's package to a copy of the old folder (in memory) and compare it with the new one");
  verify->add_option("OLD_DIR", options.OldFolder, "The product folder as installed now")->required();
  verify->add_option("NEW_DIR", options.NewFolder, "The product folder as the update must leave it")->required();
  verify->add_option("FILE", options.File, "The installer, or a bare package")->required();

  // A command line that is wrong is one line, with where to look, and its own exit code.
  const auto usage_error = [&](const std::string& problem, const std::string& command) {
    err << UsageErrorLine(problem, command) << "\n";
    return kExitUsage;
  };
  // The first argument is checked before CLI11 sees it, so an unknown command or option gets a
  // message that lists the commands.
  if (arguments.empty()) return usage_error("no command given: " + std::string(kCommandNames), "");
  const std::string& first = arguments.front();
  // Only help and version may come before a command.
  if (first.starts_with("-")) {
    if (first != "-h" && first != "--help" && first != "--version") return usage_error("unknown option " + first, "");
  } else if (std::find(kCommands.begin(), kCommands.end(), first) == kCommands.end()) {
    return usage_error("unknown command \"" + first + "\": the commands are " + std::string(kCommandNames), "");
  }
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    // --help and --version arrive as CLI::Success, and app.exit answers them with their output and
    // exit code.
    app.parse(reversed);
  } catch (const CLI::Success& asked) {  // --help, --version
    return app.exit(asked, out, err);
  } catch (const CLI::ParseError& failure) {
    // The usage line names the command that was being parsed, if there was one.
    const std::vector<CLI::App*> commands = app.get_subcommands();
    return usage_error(failure.what(), commands.empty() ? "" : commands.front()->get_name());
  }

  // Progress is drawn on the terminal that the host names; commands that report no progress leave
  // it unused.
  TerminalProgress progress(host.ProgressTerminal);
  try {
    // require_subcommand(1) lets only one of these run.
    if (build->parsed()) Build(options, host, progress, out, err);
    if (inspect->parsed()) Inspect(options, out);
    if (extract->parsed()) Extract(options, out);
    if (diff->parsed()) Diff(options, progress, out, err);
    if (embed->parsed()) Embed(options, progress, out);
    if (verify->parsed()) Verify(options, out);
    return kExitDone;
  } catch (const Error& failure) {
    err << "sfxpack: " << failure.Message() << "\n";
  } catch (const fs::filesystem_error& failure) {
    err << "sfxpack: " << failure.what() << "\n";
  } catch (const std::bad_alloc&) {
    err << "sfxpack: out of memory\n";
  }
  return kExitFailed;
}

}  // namespace sfx
