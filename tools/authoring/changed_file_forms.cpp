#include "authoring/changed_file_forms.h"

#include <algorithm>
#include <vector>

#include "authoring/byte_diff.h"
#include "authoring/delta_encode.h"
#include "authoring/lzma_encode.h"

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
  forms.Replacement = StoredSize(fresh);
  forms.BytePatch = StoredSize(ComputeBytePatch(old, fresh));
  if (std::optional<std::vector<uint8_t>> delta = SmallestDelta(old, fresh)) {
    forms.Delta = delta->size();
    forms.DeltaMethod = delta->front();
  }
  return forms;
}

}  // namespace sfx
