#pragma once
// The texts of the command line and of a run without pages, each picked in the interface
// language at the moment of the call.
#include <string>
#include <string_view>

#include "base/function_ref.h"

namespace sfx {

// The caption of the usage box.
std::string UsageCaptionText();
// The usage box's text: the lines joined by CR LF, every description after as many tabs as
// take it to the same tab stop as the others of its section (the switches, the exit codes). Tab_stops_passed tells how many tab stops a left column
// passes in the box's font; the box's font is proportional, so one tab after "/S" and one
// after "/D=FOLDER" can end at different stops.
std::string UsageText(FunctionRef<unsigned(std::string_view)> tab_stops_passed);
// Followed by the argument as it was given.
std::string BadArgumentText();
// "/D may be given only once." for the switch Name.
std::string RepeatedSwitchText(const std::string& name);
// The line after the argument: where to find the switches.
std::string UsageHintText();
std::string AlreadyRunningText();
// A run without pages, for the log file.
std::string LicenceNotAcceptedText();
std::string UnknownDocumentText();
// Followed by the folder.
std::string MissingDestinationText();

}  // namespace sfx
