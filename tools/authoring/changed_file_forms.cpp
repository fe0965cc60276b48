/*
 * Measures every form a changed file could be stored in and picks the smallest. FormMeasure hands
 * out work pieces in three stages. MeasureForms runs stages 0 and 1 side by side, then stage 2, so
 * the smallest size found by the copy-add deltas and the byte patch lets the later encoders give
 * up early through a shared atomic minimum. Each piece keeps its failure in its own slot, and
 * Forms raises the first of them before it picks the smallest delta.
 */
#include "authoring/changed_file_forms.h"

#include <algorithm>

#include "authoring/byte_diff.h"
#include "authoring/delta_encode.h"
#include "authoring/lzma_encode.h"
#include "authoring/side_by_side.h"

namespace sfx {

std::string FormSize::Text() const { return (Over ? "over " : "") + std::to_string(Bytes); }

ChangedFileForm ChangedFileForms::Smallest() const {
  // A delta is chosen only when it is strictly smaller than both other forms; between the byte
  // patch and the replacement, a tie goes to the replacement.
  if (Delta && Delta->Rank() < std::min(Replacement.Rank(), BytePatch.Rank())) return ChangedFileForm::Delta;
  return BytePatch.Rank() < Replacement.Rank() ? ChangedFileForm::BytePatch : ChangedFileForm::Replacement;
}

std::string ChangedFileForms::Listing() const {
  std::string line = "Stored sizes: compressed file " + Replacement.Text() + ", byte patch " + BytePatch.Text();
  if (Delta) line += ", delta " + Delta->Text();
  return line + " bytes.";
}

FormMeasure::FormMeasure(std::span<const uint8_t> old, std::span<const uint8_t> fresh)
    : old_(old), fresh_(fresh), deltas_(kDeltaMethods.size()), failures_(2 + kDeltaMethods.size()) {}

std::function<void()> FormMeasure::Piece(std::size_t form, std::function<void()> work) {
  return [this, form, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // Slot indices are 0 for the replacement, 1 for the byte patch and 2 plus i for delta method
      // i; a failure is kept so that Forms can raise it later instead of it leaving the piece.
      failures_[form] = std::current_exception();
    }
  };
}

// The copy-add delta wins for most programs, the byte patch for files changed in a few places.
std::vector<std::function<void()>> FormMeasure::Stage(int stage) {
  std::vector<std::function<void()>> pieces;
  for (std::size_t i = 0; i < kDeltaMethods.size(); ++i) {
    const bool copy_add = kDeltaMethods[i].Method == kDeltaCopyAdd;
    if ((stage == 0 && copy_add) || (stage == 2 && !copy_add)) {
      pieces.push_back(Piece(2 + i, [this, i] { MeasureDelta(i); }));
    }
  }
  if (stage == 1) {
    pieces.push_back(Piece(1, [this] {
      forms_.BytePatch = StoredSize(ComputeBytePatch(old_, fresh_));
      Made(forms_.BytePatch);
    }));
  }
  if (stage == 2) {
    pieces.push_back(Piece(0, [this] {
      forms_.Replacement = StoredSize(fresh_);
      Made(forms_.Replacement);
    }));
  }
  return pieces;
}

bool FormMeasure::PassesSmallest(uint64_t size_so_far, FormSize& given_up) const {
  const uint64_t smallest = smallest_.load(std::memory_order_relaxed);
  // Example: with 1000 as the smallest so far, an encoder at 1001 bytes stops and its form is
  // recorded as "over 1000".
  if (size_so_far <= smallest) return false;
  given_up = {smallest, true};
  return true;
}

void FormMeasure::Made(const FormSize& size) {
  // A form given up has no true size and must not lower the minimum.
  if (size.Over) return;
  uint64_t smallest = smallest_.load(std::memory_order_relaxed);
  // On a failed exchange, smallest is reloaded, so the loop ends once the stored minimum is no
  // larger than size.
  while (size.Bytes < smallest && !smallest_.compare_exchange_weak(smallest, size.Bytes, std::memory_order_relaxed)) {
  }
}

FormSize FormMeasure::StoredSize(std::span<const uint8_t> data) const {
  const FormSize plain{data.size()};
  if (data.empty()) return plain;
  FormSize given_up;
  // Compressed data no smaller than the data is of no use either: it is stored as it is.
  const std::optional<std::vector<uint8_t>> compressed = EncodeLzmaData(
      data, [&](uint64_t size_so_far) { return size_so_far >= data.size() || PassesSmallest(size_so_far, given_up); });
  if (compressed) return {std::min<uint64_t>(data.size(), compressed->size())};
  // When the encoder stopped because it reached the data's size, the data is stored plain: for 500
  // bytes, the result is 500.
  return given_up.Over ? given_up : plain;
}

void FormMeasure::MeasureDelta(std::size_t method) {
  FormSize given_up;
  const std::optional<std::vector<uint8_t>> delta =
      MakeDelta(old_, fresh_, kDeltaMethods[method].Method,
                [&](uint64_t size_so_far) { return PassesSmallest(size_so_far, given_up); });
  if (delta) {
    deltas_[method] = FormSize{delta->size()};
    Made(*deltas_[method]);
  } else if (given_up.Over) {
    deltas_[method] = given_up;
  }
}

ChangedFileForms FormMeasure::Forms() const {
  // Failures are raised in slot order: replacement, byte patch, then deltas.
  for (const std::exception_ptr& failure : failures_) {
    if (failure) std::rethrow_exception(failure);
  }
  ChangedFileForms forms = forms_;
  for (std::size_t i = 0; i < deltas_.size(); ++i) {
    const std::optional<FormSize>& delta = deltas_[i];
    if (!delta) continue;
    // Of equal deltas the first method's; a delta given up is larger than the one it passed.
    if (!forms.Delta || delta->Rank() < forms.Delta->Rank()) {
      forms.Delta = delta;
      forms.DeltaMethod = kDeltaMethods[i].Method;
    }
  }
  return forms;
}

ChangedFileForms MeasureForms(std::span<const uint8_t> old, std::span<const uint8_t> fresh) {
  FormMeasure measure(old, fresh);
  // Each form is a compression of its own: on a machine of several processors they take the
  // time of the slowest rather than of all.
  std::vector<std::function<void()>> early = measure.Stage(0);
  for (auto& piece : measure.Stage(1)) early.push_back(std::move(piece));
  RunSideBySide(early);
  RunSideBySide(measure.Stage(2));
  return measure.Forms();
}

}  // namespace sfx
