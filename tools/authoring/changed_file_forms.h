#pragma once
// The forms in which a package can carry a changed file, measured as the package would store
// them, so that sfxpack diff can ship the smallest.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sfx {

enum class ChangedFileForm { Replacement, BytePatch, Delta };

struct ChangedFileForms {
  uint64_t Replacement = 0;  // the new file, compressed where that is smaller
  uint64_t BytePatch = 0;    // the byte patch, likewise
  std::optional<uint64_t> Delta;  // the smallest delta; none when no method takes the files
  uint8_t DeltaMethod = 0;

  // The smallest form; of equal ones the first in the order above.
  ChangedFileForm Smallest() const;
  // One line for the manifest: the sizes of every form.
  std::string Listing() const;
};

// Makes every form of the change from Old to New. Fails with the byte patch's message when
// none can be made.
ChangedFileForms MeasureForms(std::span<const uint8_t> old, std::span<const uint8_t> fresh);

}  // namespace sfx
