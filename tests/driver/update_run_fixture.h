#pragma once
// The update run in this process, for tests of what it does to files: a destination folder, an
// update description whose items view data kept here, and the run recorded as one text.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/language.h"
#include "driver/driver.h"
#include "driver/recording_display.h"
#include "engine/update_run_win32.h"
#include "package/update_file.h"

namespace sfx::test {

class UpdateRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetInterfaceLanguage(kEnglish);
    update_.DefaultDir = folder_.Path();
  }
  void TearDown() override { SetInterfaceLanguage(kEnglish); }

  // Item with Data as its data (DataSize its length unless the item gives one).
  TFileItem& Add(TFileItem item, std::vector<uint8_t> data = {}) {
    const auto& kept = data_.emplace_back(std::move(data));
    item.Data = kept;
    if (item.DataSize == 0) item.DataSize = static_cast<int32_t>(kept.size());
    return update_.Items.emplace_back(std::move(item));
  }
  // Runs the update; the transcript (see RecordingRunDisplay), with the pieces kept in pieces_.
  // The destination is the folder that the package offers, as the setup page hands it on.
  std::string Run() { return RunIn(Wide(update_.DefaultDir)); }
  std::string RunIn(const std::wstring& destination) {
    RecordingRunDisplay display;
    display.answer = answer_;
    RunUpdate(update_, destination, display);
    pieces_ = display.pieces;
    return display.transcript;
  }
  std::string File(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
  TUpdateFile update_;
  std::deque<std::vector<uint8_t>> data_;
  std::vector<TextPiece> pieces_;
  std::function<bool()> answer_;  // the user's answer when the run asks to try a file again
};

}  // namespace sfx::test
