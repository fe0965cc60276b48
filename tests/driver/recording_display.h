#pragma once
// A run display that records what the update run tells it, as one text: each log call writes
// its colour as {white}, {lilac} or {red} before its text, a line adds CR LF, and the other
// calls show as <progress N>, <paint> and <refresh>. Given an answer to the run's question, it
// records the question as <ask TEXT>; without one it answers no, silently, as a run without
// pages does.
#include <functional>
#include <string>
#include <vector>

#include "base/colours.h"
#include "engine/run_display.h"

namespace sfx::test {

class RecordingRunDisplay : public RunDisplay {
 public:
  std::string transcript;
  std::vector<TextPiece> pieces;  // every piece logged, with where it came from
  std::function<bool()> answer;   // whether to try again, when asked

  void LogLine(const MixedText& text, uint32_t colour) override {
    LogText(text, colour);
    transcript += "\r\n";
  }
  void LogText(const MixedText& text, uint32_t colour) override {
    transcript += colour == White ? "{white}" : colour == Lilac ? "{lilac}" : colour == Red ? "{red}" : "{?}";
    LogAppend(text);
  }
  void LogAppend(const MixedText& text) override {
    transcript += text.Bytes();
    pieces.insert(pieces.end(), text.Pieces().begin(), text.Pieces().end());
  }
  void SetProgress(int32_t position) override { transcript += "<progress " + std::to_string(position) + ">"; }
  void PaintPageNow() override { transcript += "<paint>"; }
  void RefreshPage() override { transcript += "<refresh>"; }
  bool AskToRetry(const MixedText& question) override {
    if (!answer) return false;
    transcript += "<ask " + question.Bytes() + ">";
    return answer();
  }
};

}  // namespace sfx::test
