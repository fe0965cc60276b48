#pragma once
// The texts of the command line and of a run without pages, each picked in the interface
// language at the moment of the call.
#include <string>

namespace sfx {

// The caption of the usage box.
std::string UsageCaptionText();
// The switches and the exit codes, for the usage box.
std::string UsageText();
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
