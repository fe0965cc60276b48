#include "authoring/changed_file_forms.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "authoring/byte_diff.h"
#include "authoring/delta_encode.h"
#include "authoring/lzma_encode.h"
#include "authoring/side_by_side.h"

namespace sfx {
namespace {

// As sfxpack build stores data with "compress = lzma".
uint64_t StoredSize(std::span<const uint8_t> data) {
  if (data.empty()) return 0;
  return std::min<uint64_t>(data.size(), EncodeLzmaData(data).size());
}

}  // namespace

ChangedFileForm ChangedFileForms::Smallest() const {
  if (Delta && *Delta < std::min(Replacement, BytePatch)) return ChangedFileForm::Delta;
  return BytePatch < Replacement ? ChangedFileForm::BytePatch : ChangedFileForm::Replacement;
}

std::string ChangedFileForms::Listing() const {
  std::string line = "Stored sizes: compressed file " + std::to_string(Replacement) + ", byte patch " +
                     std::to_string(BytePatch);
  if (Delta) line += ", delta " + std::to_string(*Delta);
  return line + " bytes.";
}

ChangedFileForms MeasureForms(std::span<const uint8_t> old, std::span<const uint8_t> fresh) {
  ChangedFileForms forms;
  std::array<std::optional<std::vector<uint8_t>>, kDeltaMethods.size()> deltas;
  std::vector<std::function<void()>> work = {
      [&] { forms.Replacement = StoredSize(fresh); },
      [&] { forms.BytePatch = StoredSize(ComputeBytePatch(old, fresh)); },
  };
  for (std::size_t i = 0; i < kDeltaMethods.size(); ++i) {
    work.push_back([&, i] { deltas[i] = MakeDelta(old, fresh, kDeltaMethods[i].Method); });
  }
  // Each form is a compression of its own: on a machine of several processors they take the
  // time of the slowest rather than of all.
  RunSideBySide(work);
  for (const std::optional<std::vector<uint8_t>>& delta : deltas) {
    if (delta && (!forms.Delta || delta->size() < *forms.Delta)) {
      forms.Delta = delta->size();
      forms.DeltaMethod = delta->front();
    }
  }
  return forms;
}

}  // namespace sfx
