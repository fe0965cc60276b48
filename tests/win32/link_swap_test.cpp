// A target's name swapped for a link to a file outside the destination while the update runs,
// as anyone who can write to the destination can do it: at every point where the run hands
// control out (each call to its display, each move of an all-or-nothing commit), for every kind
// of item, in both kinds of run, with and without backups. Whatever the run then makes of it
// and reports, the outside file keeps its bytes and its name, and the destination holds no file
// of ours beyond the items' files and their backups.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/patch_writer.h"
#include "base/error.h"
#include "codec/delta_data.h"
#include "driver/driver.h"
#include "driver/links.h"
#include "driver/recording_display.h"
#include "driver/update_run_fixture.h"
#include "engine/content_hash_win32.h"
#include "engine/update_run_win32.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string Content(const std::string& seed) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += seed + " line " + std::to_string(i % 37) + "\r\n";
  return text;
}

enum class LinkKind { Hard, Symbolic };

// Records the run as RecordingRunDisplay does, and counts every call the run makes to it (and
// every move of a commit, which the run reports through Moved): on call At the swap is made,
// before the call goes on.
class SwappingDisplay : public RunDisplay {
 public:
  SwappingDisplay(int at, std::function<void()> swap) : at_(at), swap_(std::move(swap)) {}

  void LogLine(const MixedText& text, uint32_t colour) override {
    Step("LogLine");
    record_.LogLine(text, colour);
  }
  void LogText(const MixedText& text, uint32_t colour) override {
    Step("LogText");
    record_.LogText(text, colour);
  }
  void LogAppend(const MixedText& text) override {
    Step("LogAppend");
    record_.LogAppend(text);
  }
  void SetProgress(int32_t position) override {
    Step("SetProgress");
    record_.SetProgress(position);
  }
  void PaintPageNow() override {
    Step("PaintPageNow");
    record_.PaintPageNow();
  }
  void RefreshPage() override {
    Step("RefreshPage");
    record_.RefreshPage();
  }
  bool AskToRetry(const MixedText& question) override {
    Step("AskToRetry");
    return record_.AskToRetry(question);
  }
  void Moved() { Step("move"); }

  int Steps() const { return steps_; }
  // The call at which the swap was made; empty when the run ended before it.
  const std::string& SwappedAt() const { return swapped_at_; }
  const std::string& Transcript() const { return record_.transcript; }

 private:
  void Step(const char* call) {
    if (++steps_ != at_) return;
    swapped_at_ = call;
    swap_();
  }

  int at_;
  std::function<void()> swap_;
  int steps_ = 0;
  std::string swapped_at_;
  RecordingRunDisplay record_;
};

class LinkSwapTest : public UpdateRunFixture {
 protected:
  void SetUp() override {
    UpdateRunFixture::SetUp();
    old_ = {{"replaced.txt", Bytes("replaced 1")},
            {"patched.bin", Bytes("patched 1")},
            {"program.exe", ReadFileBytes(SiblingPath("fixture_resources.exe"))},
            {"rebuilt.exe", Bytes(Content("program 1"))},
            {"removed.dat", Bytes("to be removed")}};
    const auto hash = [&](const std::vector<uint8_t>& bytes) {
      const Sha256Digest digest = Sha256OfBytes(bytes);
      return std::span<const uint8_t>(data_.emplace_back(digest.begin(), digest.end()));
    };
    const std::vector<uint8_t> rebuilt = Bytes(Content("program 1") + "and a fix");
    Add({.OriginName = "replaced.txt", .Action = ActionReplaceFile, .SourceHash = hash(old_.at("replaced.txt")),
         .ResultHash = hash(Bytes("replaced 2"))},
        Bytes("replaced 2"));
    Add({.OriginName = "patched.bin", .Action = ActionBytePatch, .SourceHash = hash(old_.at("patched.bin")),
         .ResultHash = hash(Bytes("patched 2"))},
        WriteBytePatch({.NewLength = 9, .PatchMode = 1, .Records = {{.Offset = 8, .Bytes = {'2'}}}}));
    Add({.OriginName = "program.exe", .Action = ActionResourcePatch, .SourceHash = hash(old_.at("program.exe"))},
        WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = {1, 2, 3}}}));
    Add({.OriginName = "rebuilt.exe", .Action = ActionRebuildFile, .DecodedSize = static_cast<int32_t>(rebuilt.size()),
         .SourceHash = hash(old_.at("rebuilt.exe")), .ResultHash = hash(rebuilt)},
        MakeDelta(old_.at("rebuilt.exe"), rebuilt, kDeltaLzmaAfterOld).value());
    Add({.OriginName = "removed.dat", .Action = ActionDeleteFile, .SourceHash = hash(old_.at("removed.dat"))});
    // No file stands at its name before the run: a link planted there must not be written through.
    Add({.OriginName = "added.dll", .Action = ActionReplaceFile, .ResultHash = hash(Bytes("new library"))},
        Bytes("new library"));
  }

  struct Outcome {
    int steps = 0;
    std::string swapped_at;  // the call the swap was made at, empty when not reached
    std::string not_swapped;  // why the swap could not be made
    std::string transcript;
  };

  // One run on a fresh copy of the old version; at step At (none for 0) Name becomes a link of
  // the given kind to Outside.
  Outcome RunSwapping(int at, const std::string& name, LinkKind kind, const std::string& outside) {
    // A fresh folder each time: emptying one would delete the target of a link left in it under Wine.
    destination_ = batch_->Path() + "run" + std::to_string(++runs_) + "\\";
    CreateDirectoryA(destination_.c_str(), nullptr);
    update_.DefaultDir = destination_;
    for (const auto& [file, bytes] : old_) WriteFileBytes(destination_ + file, bytes);
    Outcome outcome;
    SwappingDisplay display(at, [&] { outcome.not_swapped = Swap(destination_ + name, kind, outside); });
    try {
      RunUpdate(update_, Wide(update_.DefaultDir), display, [&] { display.Moved(); });
    } catch (const Error& failure) {
      // What the run reports is not in question here, only what it does to files.
      outcome.transcript = "(the run stopped: " + failure.Message() + ")\r\n";
    }
    outcome.steps = display.Steps();
    outcome.swapped_at = display.SwappedAt();
    outcome.transcript = display.Transcript() + outcome.transcript;
    return outcome;
  }

  // Moves the file at Path (if any) out of the destination and puts a link to Outside in its
  // place. Empty when done, else why not: a name that the run holds open cannot be swapped.
  std::string Swap(const std::string& path, LinkKind kind, const std::string& outside) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !MoveFileExA(path.c_str(), batch_->File("parked" + std::to_string(runs_)).c_str(), 0)) {
      return "cannot move the file away, code " + std::to_string(GetLastError());
    }
    if (kind == LinkKind::Symbolic) return MakeSymbolicLink(path, outside, false);
    if (!CreateHardLinkA(path.c_str(), outside.c_str(), nullptr)) {
      return "cannot make the hard link, code " + std::to_string(GetLastError());
    }
    return {};
  }

  // Names in the destination that no run may leave there: anything but the items' files and,
  // with backups on, their backups (the run's new files, set-aside files, journal and lock
  // among them).
  std::vector<std::string> StrayNames() const {
    std::set<std::string> allowed;
    for (const TFileItem& item : update_.Items) {
      allowed.insert(item.OriginName);
      if (update_.Backup == 1) allowed.insert(item.OriginName + ".bak");
    }
    std::vector<std::string> stray;
    for (const std::string& name : FolderNames(destination_)) {
      if (allowed.count(name) == 0) stray.push_back(name);
    }
    return stray;
  }

  void SwapAtEveryStep(LinkKind kind) {
    batch_.emplace();
    if (kind == LinkKind::Symbolic) {
      WriteFileBytes(batch_->File("probe"), Bytes("probe"));
      const std::string why = MakeSymbolicLink(batch_->File("probe link"), batch_->File("probe"), false);
      RemoveFolderTreeWithLinks(batch_->Path());
      if (!why.empty()) GTEST_SKIP() << "no symbolic link can be made here: " << why;
    }
    int swaps = 0;
    std::map<std::string, std::vector<std::string>> not_swapped;  // why, and where
    for (const uint8_t all_or_nothing : {uint8_t{0}, uint8_t{1}}) {
      for (const uint8_t backup : {uint8_t{0}, uint8_t{1}}) {
        update_.AllOrNothing = all_or_nothing;
        update_.Backup = backup;
        const std::string run = std::string(all_or_nothing == 1 ? "all-or-nothing" : "per-item") + " run, backups " +
                                (backup == 1 ? "on" : "off");
        batch_.emplace();
        const Outcome clean = RunSwapping(0, "", kind, "");
        ASSERT_EQ(StrayNames(), std::vector<std::string>()) << run << "\r\n" << clean.transcript;
        ASSERT_NE(clean.transcript.find("Update installed successfully !"), std::string::npos)
            << run << "\r\n" << clean.transcript;
        for (const TFileItem& item : update_.Items) {
          // The outside file is the target's own old version, so that every content check passes.
          const auto old = old_.find(item.OriginName);
          const std::vector<uint8_t> original = old != old_.end() ? old->second : Bytes("outside");
          batch_.emplace();
          for (int at = 1; at <= clean.steps; ++at) {
            const std::string outside = batch_->File("outside" + std::to_string(runs_ + 1));
            WriteFileBytes(outside, original);
            const Outcome outcome = RunSwapping(at, item.OriginName, kind, outside);
            const std::string where = run + ", " + item.OriginName + " swapped at step " + std::to_string(at) +
                                      " of " + std::to_string(clean.steps) + " (" + outcome.swapped_at + ")";
            SCOPED_TRACE(where + "\r\n" + outcome.transcript);
            if (outcome.swapped_at.empty()) continue;  // the run ended sooner than a clean one
            if (outcome.not_swapped.empty()) {
              ++swaps;
            } else {
              not_swapped[outcome.not_swapped].push_back(where);
            }
            if (GetFileAttributesA(outside.c_str()) == INVALID_FILE_ATTRIBUTES) {
              ADD_FAILURE() << "the outside file is gone";
            } else {
              EXPECT_EQ(ReadFileBytes(outside), original) << "the outside file has changed";
            }
            EXPECT_EQ(StrayNames(), std::vector<std::string>());
          }
          RemoveFolderTreeWithLinks(batch_->Path());
        }
      }
    }
    std::printf("%d swaps made\n", swaps);
    for (const auto& [why, places] : not_swapped) {
      std::printf("%zu swaps not made (%s), e.g. %s\n", places.size(), why.c_str(), places.front().c_str());
    }
  }

  std::map<std::string, std::vector<uint8_t>> old_;
  // Every run's destination, the outside files and the files swapped away, removed after each
  // row of the table.
  std::optional<TempFolder> batch_;
  std::string destination_;
  int runs_ = 0;
};

TEST_F(LinkSwapTest, AHardLinkSwappedInAtAnyStepLeavesTheOutsideFileAlone) { SwapAtEveryStep(LinkKind::Hard); }

TEST_F(LinkSwapTest, ASymbolicLinkSwappedInAtAnyStepLeavesTheOutsideFileAlone) { SwapAtEveryStep(LinkKind::Symbolic); }

}  // namespace
}  // namespace sfx::test
