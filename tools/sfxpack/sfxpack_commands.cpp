#include "sfxpack_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>

#include "authoring/file_io.h"
#include "authoring/folder_diff.h"
#include "authoring/manifest.h"
#include "authoring/package_build.h"
#include "authoring/package_listing.h"
#include "authoring/pe_embed.h"
#include "base/error.h"
#include "terminal_progress.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStubName = "sfxpatch.exe";

std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// Runs Work; an Error that does not say which file it is about gets File's name in front.
template <typename Work>
auto AboutFile(const std::string& file, Work&& work) {
  try {
    return work();
  } catch (const Error& failure) {
    throw Error(file + ": " + failure.Message());
  }
}

std::string StubPath(const std::string& given, const SfxpackHost& host) {
  if (!given.empty()) return given;
  const fs::path beside = host.ProgramPath.parent_path() / kStubName;
  std::error_code error;
  if (!fs::exists(beside, error)) {
    throw Error(std::string("no ") + kStubName + " beside sfxpack (\"" + beside.string() +
                "\"): give the installer stub with --stub");
  }
  return beside.string();
}

// A stub that is no PE file, or one that cannot take the package, is named in the message.
void WriteInstallerFile(std::span<const uint8_t> stub, const std::string& stub_name, std::span<const uint8_t> package,
                        const std::string& path, Progress& progress) {
  OutputFile out(path);
  {
    const ProgressStage stage(progress, "Writing", stub.size() + package.size());
    AboutFile(stub_name, [&] {
      WriteInstaller(stub, package, [&](std::span<const uint8_t> bytes) {
        // The package comes as one piece: in steps, the progress moves while it is written.
        constexpr std::size_t kStep = 1 << 20;
        for (std::size_t at = 0; at < bytes.size(); at += kStep) {
          const auto step = bytes.subspan(at, std::min(kStep, bytes.size() - at));
          out.Write(step);
          progress.Advance(step.size());
        }
      });
    });
  }
  out.Commit(true);
}

struct Options {
  std::string Manifest;
  std::string Output;
  std::string Stub;
  std::string File;
  std::string OldFolder;
  std::string NewFolder;
  std::string Package;
};

void Build(const Options& options, const SfxpackHost& host, Progress& progress, std::ostream& out) {
  const std::vector<uint8_t> text = ReadWholeFile(options.Manifest);
  const Manifest manifest =
      ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), options.Manifest);
  const std::string stub_path = StubPath(options.Stub, host);
  const std::vector<uint8_t> stub = ReadWholeFile(stub_path);
  const std::vector<uint8_t> package = BuildPackage(manifest, fs::path(options.Manifest).parent_path(), progress);
  WriteInstallerFile(stub, stub_path, package, options.Output, progress);
  out << "Wrote " << options.Output << ": " << manifest.Items.size() << (manifest.Items.size() == 1 ? " item" : " items")
      << ", a package of " << Bytes(package.size()) << ".\n";
}

void Inspect(const Options& options, std::ostream& out) {
  const std::vector<uint8_t> file = ReadWholeFile(options.File);
  AboutFile(options.File, [&] {
    const std::span<const uint8_t> package = PackageIn(file);
    const bool installer = IsPeFile(file);
    const std::string listing = ListPackage(package);
    out << options.File << ": " << (installer ? "an installer carrying a package of " : "a package of ")
        << Bytes(package.size()) << "\n\n"
        << listing;
  });
}

void Extract(const Options& options, std::ostream& out) {
  const std::vector<uint8_t> file = ReadWholeFile(options.File);
  const std::span<const uint8_t> package = AboutFile(options.File, [&] {
    if (!IsPeFile(file)) throw Error("not an installer (no PE file)");
    return PackageIn(file);
  });
  WriteWholeFile(options.Package, package);
  out << "Wrote " << options.Package << ": a package of " << Bytes(package.size()) << ".\n";
}

void Diff(const Options& options, Progress& progress, std::ostream& out, std::ostream& err) {
  const FolderDiff diff =
      DiffFolders(options.OldFolder, options.NewFolder, fs::absolute(options.Output).parent_path(), progress);
  for (const std::string& warning : diff.Warnings) err << "sfxpack: warning: " << warning << "\n";
  WriteWholeFile(options.Output, std::span(reinterpret_cast<const uint8_t*>(diff.Manifest.data()), diff.Manifest.size()));
  const std::size_t items = diff.ItemCount;
  out << "Wrote " << options.Output << ": " << items << (items == 1 ? " item" : " items")
      << ". Fill in its [update] settings, then run sfxpack build.\n";
}

void Embed(const Options& options, Progress& progress, std::ostream& out) {
  const std::vector<uint8_t> stub = ReadWholeFile(options.Stub);
  const std::vector<uint8_t> package = ReadWholeFile(options.Package);
  WriteInstallerFile(stub, options.Stub, package, options.Output, progress);
  out << "Wrote " << options.Output << ".\n";
}

}  // namespace

int RunSfxpack(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const SfxpackHost& host) {
  CLI::App app("sfxpack makes self-contained update installers: an installer stub (sfxpatch.exe) that carries an "
               "update package.",
               "sfxpack");
  app.require_subcommand(1);
  Options options;

  CLI::App* build = app.add_subcommand("build", "Build an installer from a manifest (see docs/manifest.md)");
  build->add_option("MANIFEST", options.Manifest, "The manifest: the update's settings and items")->required();
  build->add_option("-o,--output", options.Output, "The installer to write")->required();
  build->add_option("--stub", options.Stub, "The installer stub to copy (default: sfxpatch.exe beside sfxpack)");

  CLI::App* inspect = app.add_subcommand("inspect", "List the settings and items of an installer or a package");
  inspect->add_option("FILE", options.File, "An installer, or a bare package")->required();

  CLI::App* extract = app.add_subcommand("extract", "Write out the package that an installer carries");
  extract->add_option("INSTALLER", options.File, "The installer")->required();
  extract->add_option("-o,--output", options.Package, "The package file to write")->required();

  CLI::App* diff = app.add_subcommand("diff", "Write the manifest of the update from one version of a folder to another");
  diff->add_option("OLD_DIR", options.OldFolder, "The product folder as installed now")->required();
  diff->add_option("NEW_DIR", options.NewFolder, "The product folder as the update leaves it")->required();
  diff->add_option("-o,--output", options.Output, "The manifest to write")->required();

  CLI::App* embed = app.add_subcommand("embed", "Write a copy of a stub that carries a ready package");
  embed->add_option("STUB", options.Stub, "The installer stub")->required();
  embed->add_option("PACKAGE", options.Package, "The package")->required();
  embed->add_option("OUT", options.Output, "The installer to write")->required();

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& failure) {
    return app.exit(failure, out, err);
  }

  TerminalProgress progress(host.ProgressTerminal);
  try {
    if (build->parsed()) Build(options, host, progress, out);
    if (inspect->parsed()) Inspect(options, out);
    if (extract->parsed()) Extract(options, out);
    if (diff->parsed()) Diff(options, progress, out, err);
    if (embed->parsed()) Embed(options, progress, out);
    return 0;
  } catch (const Error& failure) {
    err << "sfxpack: " << failure.Message() << "\n";
  } catch (const fs::filesystem_error& failure) {
    err << "sfxpack: " << failure.what() << "\n";
  } catch (const std::bad_alloc&) {
    err << "sfxpack: out of memory\n";
  }
  return 1;
}

}  // namespace sfx
