#include "authoring/diff/changed_file_forms.h"

#include <algorithm>

#include "authoring/codec/byte_diff.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/stored_stretches.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/side_by_side.h"

namespace sfx {
namespace {

// Where Method stands in kDeltaMethods.
constexpr std::size_t IndexOf(uint8_t method) {
  std::size_t index = 0;
  while (index < kDeltaMethods.size() && kDeltaMethods[index].Method != method) ++index;
  return index;
}

}  // namespace

std::string FormSize::Text() const {
  std::string text = Over ? "over " : "";
  text += std::to_string(Bytes);
  return text;
}

ChangedFileForm ChangedFileForms::Smallest() const {
  const uint64_t byte_patch = BytePatch ? BytePatch->Rank() : UINT64_MAX;
  if (Delta && Delta->Rank() < std::min(Replacement.Rank(), byte_patch)) return ChangedFileForm::Delta;
  return byte_patch < Replacement.Rank() ? ChangedFileForm::BytePatch : ChangedFileForm::Replacement;
}

uint64_t ChangedFileForms::SmallestSize() const {
  switch (Smallest()) {
    case ChangedFileForm::Delta: return Delta->Bytes;
    case ChangedFileForm::BytePatch: return BytePatch->Bytes;
    case ChangedFileForm::Replacement: break;
  }
  return Replacement.Bytes;
}

std::string ChangedFileForms::Listing() const {
  std::string line = "Stored sizes: compressed file " + Replacement.Text();
  if (BytePatch) line += ", byte patch " + BytePatch->Text();
  if (Delta) line += ", delta " + Delta->Text();
  return line + " bytes.";
}

FormMeasure::FormMeasure(std::span<const uint8_t> old, std::span<const uint8_t> fresh, uint64_t largest_byte_patch)
    : old_(old), fresh_(fresh), smallest_(fresh.size()), largest_byte_patch_(largest_byte_patch),
      deltas_(kDeltaMethods.size()), failures_(2 + kDeltaMethods.size()), made_(failures_.size()) {}

std::function<void()> FormMeasure::Piece(std::size_t form, std::function<void()> work) {
  return [this, form, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      failures_[form] = std::current_exception();
    }
  };
}

std::vector<std::function<void()>> FormMeasure::Stage(int stage) {
  std::vector<std::function<void()>> pieces;
  switch (stage) {
    case 0:
      // Quick, and a bound for the rest: the byte patch is stored as it is at most. It is made
      // again to be compressed rather than held meanwhile, which for a batch of changes took
      // as much memory as their new versions.
      pieces.push_back(Piece(1, [this] {
        const std::size_t size = ComputeBytePatch(old_, fresh_).size();
        // An installer would refuse it: a bound from it would make the others give up for nothing.
        if (size > largest_byte_patch_) return;
        Bound(size);
        byte_patch_fits_ = true;
      }));
      // The form is made again for the delta rather than held until then: the forms of a
      // whole batch, held between the stages, would take several times its files.
      pieces.push_back([this] { holds_streams_ = HoldsDeflateStreams(fresh_); });
      break;
    case 1:
      // The copy-add delta first: it wins for most programs. The LZMA delta's pass over the
      // old file then runs beside it, and its coding mostly finds it made.
      static_assert(kDeltaMethods.size() == 4, "every delta method is made here");
      pieces.push_back(Piece(2 + IndexOf(kDeltaCopyAdd), [this] { MeasureDelta(IndexOf(kDeltaCopyAdd)); }));
      // A new file that holds deflate streams has the delta between inflated forms instead of
      // the LZMA deltas of its compressed bytes: that form holds the same bytes where they
      // stay as they are, and their content where they change throughout.
      if (holds_streams_) {
        pieces.push_back(Piece(2 + IndexOf(kDeltaLzmaInflated), [this] { MeasureDelta(IndexOf(kDeltaLzmaInflated)); }));
      }
      pieces.push_back(Piece(2 + IndexOf(kDeltaLzmaAfterOld), [this] {
        if (holds_streams_) return;
        if (WorthStoringStretches(fresh_)) {
          MeasureLzmaDeltaInFull();
        } else {
          MeasureDelta(IndexOf(kDeltaLzmaAfterOld));
        }
      }));
      pieces.push_back(Piece(1, [this] {
        if (!byte_patch_fits_) return;
        const std::vector<uint8_t> patch = ComputeBytePatch(old_, fresh_);
        byte_patch_hash_ = Sha256(patch);
        forms_.BytePatch = StoredSize(patch, made_[1]);
        Bound(*forms_.BytePatch);
      }));
      break;
    case 2:
      // The delta with stored stretches, from the LZMA delta made in full for it.
      if (!lzma_delta_.empty()) {
        pieces.push_back(Piece(2 + IndexOf(kDeltaLzmaStoredStretches), [this] { MeasureStoredStretchDelta(); }));
      }
      // The compressed file wins least often, when every other form is large.
      pieces.push_back(Piece(0, [this] {
        forms_.Replacement = StoredSize(fresh_, made_[0]);
        Bound(forms_.Replacement);
      }));
      break;
    default:
      break;
  }
  return pieces;
}

bool FormMeasure::PassesSmallest(uint64_t size_so_far, FormSize& given_up) const {
  const uint64_t smallest = smallest_.load(std::memory_order_relaxed);
  if (size_so_far <= smallest) return false;
  given_up = {smallest, true};
  return true;
}

void FormMeasure::Bound(const FormSize& size) {
  if (!size.Over) Bound(size.Bytes);
}

void FormMeasure::Bound(uint64_t size) {
  uint64_t smallest = smallest_.load(std::memory_order_relaxed);
  while (size < smallest && !smallest_.compare_exchange_weak(smallest, size, std::memory_order_relaxed)) {
  }
}

FormSize FormMeasure::StoredSize(std::span<const uint8_t> data, std::optional<std::vector<uint8_t>>& stored) const {
  const FormSize plain{data.size()};
  if (data.empty()) return plain;
  FormSize given_up;
  // Compressed data no smaller than the data is of no use either: it is stored as it is.
  std::optional<std::vector<uint8_t>> compressed = EncodeLzmaData(
      data, [&](uint64_t size_so_far) { return size_so_far >= data.size() || PassesSmallest(size_so_far, given_up); });
  if (compressed && compressed->size() < data.size()) {
    const FormSize size{compressed->size()};
    stored = std::move(compressed);
    return size;
  }
  if (given_up.Over) return given_up;
  stored.emplace();
  return plain;
}

void FormMeasure::MeasureDelta(std::size_t method) {
  FormSize given_up;
  const std::optional<std::vector<uint8_t>> delta =
      MakeDelta(old_, fresh_, kDeltaMethods[method].Method,
                [&](uint64_t size_so_far) { return PassesSmallest(size_so_far, given_up); });
  if (delta) {
    deltas_[method] = FormSize{delta->size()};
    Bound(*deltas_[method]);
    made_[2 + method] = std::move(delta);
  } else if (given_up.Over) {
    deltas_[method] = given_up;
  }
}

void FormMeasure::MeasureLzmaDeltaInFull() {
  std::optional<std::vector<uint8_t>> delta = MakeDelta(old_, fresh_, kDeltaLzmaAfterOld);
  if (!delta) return;
  deltas_[IndexOf(kDeltaLzmaAfterOld)] = FormSize{delta->size()};
  Bound(delta->size());
  made_[2 + IndexOf(kDeltaLzmaAfterOld)] = delta;
  lzma_delta_ = std::move(*delta);
}

void FormMeasure::MeasureStoredStretchDelta() {
  FormSize given_up;
  const std::optional<std::vector<uint8_t>> delta = StoredStretchDeltaFrom(
      old_, fresh_, lzma_delta_, [&](uint64_t size_so_far) { return PassesSmallest(size_so_far, given_up); });
  lzma_delta_ = {};
  std::optional<FormSize>& size = deltas_[IndexOf(kDeltaLzmaStoredStretches)];
  if (delta) {
    size = FormSize{delta->size()};
    Bound(*size);
    made_[2 + IndexOf(kDeltaLzmaStoredStretches)] = std::move(delta);
  } else if (given_up.Over) {
    size = given_up;
  }
}

ChangedFileForms FormMeasure::Forms() const {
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

std::optional<ItemDataEntry> FormMeasure::TakeSmallestData(std::span<const uint8_t> old_hash,
                                                           std::span<const uint8_t> new_hash) {
  const ChangedFileForms forms = Forms();
  std::optional<ItemDataEntry> entry;
  const auto take = [&](std::size_t form, const ItemDataKey& key) {
    // The smallest form was made in full: one given up lost to a smaller one.
    if (made_[form]) entry = ItemDataEntry{key, std::move(*made_[form])};
  };
  switch (forms.Smallest()) {
    case ChangedFileForm::Replacement:
      if (!fresh_.empty()) take(0, CompressedKey(new_hash));
      break;
    case ChangedFileForm::BytePatch:
      take(1, CompressedKey(byte_patch_hash_));
      break;
    case ChangedFileForm::Delta:
      take(2 + IndexOf(forms.DeltaMethod), DeltaKey(forms.DeltaMethod, old_hash, new_hash));
      break;
  }
  made_ = {};
  return entry;
}

ChangedFileForms MeasureForms(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                              uint64_t largest_byte_patch) {
  FormMeasure measure(old, fresh, largest_byte_patch);
  // Each form is a compression of its own: on a machine of several processors they take the
  // time of the slowest rather than of all.
  for (int stage = 0; stage < FormMeasure::kStages; ++stage) RunSideBySide(measure.Stage(stage));
  return measure.Forms();
}

}  // namespace sfx
