#pragma once
// Where an update item's target file lies: the item's folder text (which may begin with a
// path macro) below the destination folder, followed by the item's file name.
#include <functional>
#include <string>
#include <string_view>

namespace sfx {

// What resolving a path needs to know of the machine: the two folders that the path macros
// stand for. Each folder is asked for anew at every expansion that needs it, so a lookup may
// give a different answer each time.
struct PathLookups {
  // The system directory as the system reports it, with or without a trailing backslash.
  std::function<std::wstring()> SystemDirectory;
  // The folder of the installer's own executable, ending with a backslash.
  std::function<std::wstring()> ProgramFolder;
};

// Replaces one macro at the very start of Text ("$DRIVE$\", "$SETDIR$\", "$PATH$\", letters
// compared without case); any other text comes back unchanged.
std::wstring ExpandPathMacros(std::wstring_view text, const PathLookups& lookups);

// True when Text begins with a macro that ExpandPathMacros replaces.
bool StartsWithPathMacro(std::wstring_view text);

// DestinationFolder, then the trimmed item folder, then OriginName as stored. Never fails and
// never looks at the file system; the result may lie outside the destination folder.
std::wstring ResolveTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                               std::wstring_view origin_name, const PathLookups& lookups);

// ResolveTargetPath, refused with "Target is outside the destination folder: <path>" when the
// item could reach a file outside the destination folder: a folder text that begins with a
// macro, ".." components that climb above the destination, a drive designator or a UNC root.
// This reads the text only; the Windows layer also asks the system where the path leads.
std::wstring ResolveContainedTargetPath(std::wstring_view destination_folder, std::wstring_view path,
                                        std::wstring_view origin_name, const PathLookups& lookups);

// Raises "Target is outside the destination folder: <Resolved>".
[[noreturn]] void RefuseOutsideDestination(std::wstring_view resolved);

}  // namespace sfx
