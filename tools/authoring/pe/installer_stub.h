#pragma once
// Tells the installer stub (and an installer made from it) from any other file: the stub
// carries the RCDATA resource "SFXSTUB" holding kStubMarkText (src/resources/sfxpatch.rc).
// The icon and the version information are no mark: a vendor gives the installer its own.
#include <cstdint>
#include <span>
#include <string_view>

namespace sfx {

inline constexpr std::string_view kStubMarkName = "SFXSTUB";
// The mark begins with kStubMarkText; what follows names what stubs did not always do.
inline constexpr std::string_view kStubMarkText = "sfxpatch installer stub";
inline constexpr std::string_view kStubDeltaFeature = "; delta items";
inline constexpr std::string_view kStubItemTableFeature = "; item table";
inline constexpr std::string_view kStubStoredStretchFeature = "; stored stretches";
inline constexpr std::string_view kStubAllOrNothingFeature = "; all-or-nothing runs";
inline constexpr std::string_view kStubCompressedSettingsFeature = "; compressed settings";
inline constexpr std::string_view kStubBlocksFeature = "; solid blocks";
inline constexpr std::string_view kStubUtf8NamesFeature = "; utf-8 names";
inline constexpr std::string_view kStubInflatedDeltaFeature = "; inflated deltas";

// True when File is a PE file whose resources carry the stub's mark. Never throws: a file
// that does not hold together is no stub.
bool IsInstallerStub(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that applies delta items: an older one would
// pass over them as items without an action.
bool StubAppliesDeltas(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that reads a package's item table: an older one
// would find no items in such a package.
bool StubReadsItemTable(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that applies deltas with stored stretches: an
// older one would refuse them as damaged.
bool StubAppliesStoredStretches(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that runs a package's items all or nothing: an
// older one would pass over the setting and change files one by one.
bool StubRunsAllOrNothing(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that reads a compressed picture and document: an
// older one would show neither.
bool StubReadsCompressedSettings(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that applies solid blocks: an older one would
// refuse their members as damaged.
bool StubAppliesBlocks(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that reads names in UTF-8 when the package says
// so: an older one would take their bytes for its code page's letters and find no file.
bool StubReadsUtf8Names(std::span<const uint8_t> file);

// True when File is a stub (or an installer) that applies deltas between inflated forms: an
// older one would refuse them as damaged.
bool StubAppliesInflatedDeltas(std::span<const uint8_t> file);

}  // namespace sfx
