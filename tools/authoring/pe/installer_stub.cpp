/*
 * Recognises the installer stub, or an installer made from it, by an RCDATA resource named
 * kStubMarkName whose bytes begin with kStubMarkText, and tells which later abilities it has by
 * searching that text for feature phrases. StubMark parses the resources anew on each query; files
 * that are not PE, or fail to parse, have no mark.
 */
#include "authoring/pe/installer_stub.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "authoring/pe/pe_image.h"
#include "authoring/pe/pe_resources.h"

namespace sfx {

namespace {

// The text of the stub's mark; nothing when File carries none.
std::optional<std::string> StubMark(std::span<const uint8_t> file) {
  if (!IsPeFile(file)) return std::nullopt;
  // Any parse failure means "no stub", so these queries never throw.
  try {
    const ResourceList resources = ReadResources(PeImage(file));
    const ResourceId type = ResourceId::Numbered(kRtRcData);
    const ResourceId name = ResourceId::Named(kStubMarkName);
    for (const ResourceEntry& entry : resources) {
      // The size check comes first so that std::equal never reads past Data.
      if (entry.Type == type && entry.Name == name && entry.Data.size() >= kStubMarkText.size() &&
          std::equal(kStubMarkText.begin(), kStubMarkText.end(), entry.Data.begin())) {
        // The whole text, feature phrases included, is returned.
        return std::string(entry.Data.begin(), entry.Data.end());
      }
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

bool StubMarkNames(std::span<const uint8_t> file, std::string_view feature) {
  const std::optional<std::string> mark = StubMark(file);
  // The phrase may sit anywhere in the mark: "sfxpatch installer stub; delta items" holds "; delta
  // items".
  return mark && mark->find(feature) != std::string::npos;
}

}  // namespace

bool IsInstallerStub(std::span<const uint8_t> file) { return StubMark(file).has_value(); }

bool StubAppliesDeltas(std::span<const uint8_t> file) { return StubMarkNames(file, kStubDeltaFeature); }

bool StubReadsItemTable(std::span<const uint8_t> file) { return StubMarkNames(file, kStubItemTableFeature); }

bool StubAppliesStoredStretches(std::span<const uint8_t> file) {
  return StubMarkNames(file, kStubStoredStretchFeature);
}

bool StubRunsAllOrNothing(std::span<const uint8_t> file) { return StubMarkNames(file, kStubAllOrNothingFeature); }

bool StubReadsCompressedSettings(std::span<const uint8_t> file) {
  return StubMarkNames(file, kStubCompressedSettingsFeature);
}

bool StubAppliesBlocks(std::span<const uint8_t> file) { return StubMarkNames(file, kStubBlocksFeature); }

bool StubReadsUtf8Names(std::span<const uint8_t> file) { return StubMarkNames(file, kStubUtf8NamesFeature); }

bool StubAppliesInflatedDeltas(std::span<const uint8_t> file) {
  return StubMarkNames(file, kStubInflatedDeltaFeature);
}

}  // namespace sfx
