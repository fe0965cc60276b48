#pragma once
// The box of /?: the switches and the exit codes in two columns.
namespace sfx {

void ShowUsageBox();

}  // namespace sfx
