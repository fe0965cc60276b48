#pragma once
// The forms in which a package can carry a changed file, measured as the package would store
// them, so that sfxpack diff can ship the smallest.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/codec/item_data_key.h"
#include "codec/damaged_data.h"

namespace sfx {

enum class ChangedFileForm { Replacement, BytePatch, Delta };

// A form's stored size. A form is given up as soon as it is larger than one already made, so
// for such a form only a size it exceeds is known.
struct FormSize {
  uint64_t Bytes = 0;
  bool Over = false;  // given up: larger than Bytes

  // Orders sizes so that a form given up comes after every form it lost to.
  uint64_t Rank() const { return Bytes + (Over ? 1 : 0); }
  // "123", or "over 123".
  std::string Text() const;
  bool operator==(const FormSize&) const = default;
};

struct ChangedFileForms {
  FormSize Replacement;  // the new file, compressed where that is smaller
  // The byte patch, likewise; none when it is larger than an installer takes.
  std::optional<FormSize> BytePatch;
  std::optional<FormSize> Delta;  // the smallest delta; none when no method takes the files
  uint8_t DeltaMethod = 0;

  // The smallest form; of equal ones the first in the order above. Exactly the one that making
  // every form in full would find: a form given up was larger than one made in full.
  ChangedFileForm Smallest() const;
  // The smallest form's size, in full.
  uint64_t SmallestSize() const;
  // One line for the manifest: the sizes of every form.
  std::string Listing() const;
};

// Measures the forms of one change as pieces of work that may run side by side with each other
// and with other changes' pieces, in stages, each of which must have ended before the next
// begins. A piece gives up as soon as its form is larger than one already made, or than a
// bound on one (the new file's size, the byte patch's), so the stages make the forms that
// usually win first: the byte patch (a bound at once), then the deltas and the byte patch
// compressed, then the compressed file and the delta with stored stretches (made from the LZMA
// delta, which then runs in full). For a new file that holds deflate streams, the delta between
// inflated forms takes the place of the LZMA deltas. The choice is the same in any order. Old and New must
// stay in place until the pieces have run.
//
// A byte patch larger than Largest_byte_patch (the most an installer takes) is no form and
// bounds no other.
class FormMeasure {
 public:
  static constexpr int kStages = 3;

  FormMeasure(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
              uint64_t largest_byte_patch = kLargestPatchData);
  FormMeasure(const FormMeasure&) = delete;
  FormMeasure& operator=(const FormMeasure&) = delete;

  // The pieces of a stage (0 to kStages - 1); they refer to this measure, which must outlive
  // them.
  std::vector<std::function<void()>> Stage(int stage);
  // Once every piece has run. Fails with the byte patch's message when no form can be made.
  ChangedFileForms Forms() const;
  // The smallest form's data as sfxpack build would make it, under its key in build's cache,
  // once every piece has run (and Forms has not failed); none for an empty new file, which build
  // stores as it is. Old_hash and New_hash are the files' SHA-256. The data is handed over: the
  // measure keeps none of it.
  std::optional<ItemDataEntry> TakeSmallestData(std::span<const uint8_t> old_hash, std::span<const uint8_t> new_hash);

 private:
  // Stops an encoder once the form's size so far passes the smallest form made or bounded;
  // Given_up then holds what it passed.
  bool PassesSmallest(uint64_t size_so_far, FormSize& given_up) const;
  // A form of at most Size bytes exists.
  void Bound(uint64_t size);
  void Bound(const FormSize& size);
  // The data, stored compressed where that is smaller (as sfxpack build stores it with
  // "compress = lzma"); Stored gets the LZMA data, or nothing when it is no smaller, unless the
  // form is given up.
  FormSize StoredSize(std::span<const uint8_t> data, std::optional<std::vector<uint8_t>>& stored) const;
  void MeasureDelta(std::size_t method);
  // The LZMA delta without a watch, kept for the delta with stored stretches, which it shows
  // where to store: made for a new file that holds compressed data.
  void MeasureLzmaDeltaInFull();
  void MeasureStoredStretchDelta();
  // Runs a piece, keeping its failure for Forms.
  std::function<void()> Piece(std::size_t form, std::function<void()> work);

  std::span<const uint8_t> old_;
  std::span<const uint8_t> fresh_;
  // The least bound on a form's size so far (the new file's size at first), shared by the
  // pieces.
  std::atomic<uint64_t> smallest_;
  uint64_t largest_byte_patch_;
  // The first stage found a byte patch that an installer takes; the second makes it again to
  // measure it as stored.
  bool byte_patch_fits_ = false;
  // The new file holds deflate streams (a gzip file, an archive), found in the first stage.
  bool holds_streams_ = false;
  std::vector<uint8_t> byte_patch_hash_;
  ChangedFileForms forms_;
  std::vector<std::optional<FormSize>> deltas_;
  std::vector<uint8_t> lzma_delta_;  // made in full, for the stretches; empty otherwise
  // By form: the replacement, the byte patch, each delta method.
  std::vector<std::exception_ptr> failures_;
  // By form as well: the data of each form made in full, as StoredSize and MakeDelta give it.
  std::vector<std::optional<std::vector<uint8_t>>> made_;
};

// Makes every form of the change from Old to New, side by side where the platform can, with no
// byte patch larger than Largest_byte_patch. Fails with the byte patch's message when none can
// be made.
ChangedFileForms MeasureForms(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                              uint64_t largest_byte_patch = kLargestPatchData);

}  // namespace sfx
