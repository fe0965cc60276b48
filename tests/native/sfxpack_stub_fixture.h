#pragma once
// A stand-in for the installer stub in sfxpack's native tests: the small MinGW-linked PE
// with the stub's mark among its resources, as the real sfxpatch.exe carries it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/pe/installer_stub.h"
#include "authoring/pe/pe_embed.h"
#include "data/tiny_pe.inc"
#include "sfxpack_run.h"

namespace sfx {

// Stubs of earlier releases, by what their mark names.
enum class StubAge {
  BeforeDeltas,
  BeforeItemTable,
  BeforeStoredStretches,
  BeforeAllOrNothing,
  BeforeCompressedSettings,
  BeforeBlocks,
  BeforeUtf8Names,
  BeforeInflatedDeltas,
  Current
};

inline std::vector<uint8_t> TestStub(StubAge age = StubAge::Current) {
  const std::span<const uint8_t> tiny(kTinyPe);
  ResourceList resources = ReadResources(PeImage(tiny));
  std::vector<uint8_t> mark(kStubMarkText.begin(), kStubMarkText.end());
  if (age != StubAge::BeforeDeltas) mark.insert(mark.end(), kStubDeltaFeature.begin(), kStubDeltaFeature.end());
  if (age >= StubAge::BeforeStoredStretches) {
    mark.insert(mark.end(), kStubItemTableFeature.begin(), kStubItemTableFeature.end());
  }
  if (age >= StubAge::BeforeAllOrNothing) {
    mark.insert(mark.end(), kStubStoredStretchFeature.begin(), kStubStoredStretchFeature.end());
  }
  if (age >= StubAge::BeforeCompressedSettings) {
    mark.insert(mark.end(), kStubAllOrNothingFeature.begin(), kStubAllOrNothingFeature.end());
  }
  if (age >= StubAge::BeforeBlocks) {
    mark.insert(mark.end(), kStubCompressedSettingsFeature.begin(), kStubCompressedSettingsFeature.end());
  }
  if (age >= StubAge::BeforeUtf8Names) mark.insert(mark.end(), kStubBlocksFeature.begin(), kStubBlocksFeature.end());
  if (age >= StubAge::BeforeInflatedDeltas) {
    mark.insert(mark.end(), kStubUtf8NamesFeature.begin(), kStubUtf8NamesFeature.end());
  }
  if (age == StubAge::Current) mark.insert(mark.end(), kStubInflatedDeltaFeature.begin(), kStubInflatedDeltaFeature.end());
  PutResource(resources, {.Type = ResourceId::Numbered(kRtRcData), .Name = ResourceId::Named(kStubMarkName), .Data = mark});
  return PeWithResources(tiny, resources);
}

// An older stub of Age, which lacks what the package of Manifest (built into Installer with the
// current stub) needs: build and embed both refuse it, saying it is from before What, and
// write nothing.
inline void ExpectRefusedForOlderStub(const TempDir& dir, const std::string& manifest, const std::string& installer,
                                      StubAge age, const std::string& what) {
  const std::string old_stub = dir.Write("old-stub.exe", TestStub(age));
  const std::string refusal = "sfxpack: " + old_stub + " is an installer stub from before " + what +
                              ": use the sfxpatch.exe that comes with this sfxpack\n";
  EXPECT_EQ(Sfxpack({"build", manifest, "-o", dir.File("old.exe"), "--stub", old_stub}).Err, refusal);
  ASSERT_EQ(Sfxpack({"extract", installer, "-o", dir.File("package.lr4")}).Code, 0);
  EXPECT_EQ(Sfxpack({"embed", old_stub, dir.File("package.lr4"), dir.File("old.exe")}).Err, refusal);
  EXPECT_FALSE(std::filesystem::exists(dir.File("old.exe")));
}

}  // namespace sfx
