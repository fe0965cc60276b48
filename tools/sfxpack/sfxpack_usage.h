#pragma once
// sfxpack's command line as its users meet it: the commands, the exit codes, the end of its
// --help (the README's vendor section shows the same lines), and the file names it picks when
// an output names a folder.
#include <array>
#include <string>
#include <string_view>

namespace sfx {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the work failed: one line says why
inline constexpr int kExitUsage = 2;   // the command line is wrong

inline constexpr std::array<std::string_view, 6> kCommands = {"build", "inspect", "extract", "diff", "embed", "verify"};
inline constexpr std::string_view kCommandNames = "build, inspect, extract, diff, embed or verify";

inline constexpr std::string_view kHelpFooter =
    "Exit codes: 0 done; 1 the work failed (one line says why, and no output is left half-written);\n"
    "2 the command line is wrong. The manifest is described in docs/manifest.md (installed as\n"
    "share/doc/sfxpatch/manifest.md); the files it names are relative to the manifest's folder.\n"
    "An output that names an existing folder is written into it as setup.exe, package.lr4 or\n"
    "update.manifest.";

inline constexpr const char* kInstallerName = "setup.exe";
inline constexpr const char* kPackageFileName = "package.lr4";
inline constexpr const char* kManifestName = "update.manifest";

// Given, or Name inside it when Given is a folder that exists.
std::string OutputPath(const std::string& given, const char* name);

// "sfxpack: PROBLEM; see sfxpack [COMMAND] --help": Command names the command whose options
// were wrong, if any.
std::string UsageErrorLine(const std::string& problem, const std::string& command);

}  // namespace sfx
