#pragma once
// Puts a program's overlay back after a rewrite of its resources, on the file the target check
// opens. Windows' resource update rebuilds the file from its sections and drops what lay after
// them; Wine's keeps it. Either way the file then ends with the overlay once, and its
// certificate directory points at the table.
#include <windows.h>

#include "engine/contained_target_win32.h"
#include "pe/pe_overlay.h"

namespace sfx {

// How long a restore waits for a program that holds the file for a moment: Explorer, an
// indexer or a virus scanner often looks at a program just after it was rewritten.
inline constexpr DWORD kOverlayRestoreWaitMs = 5000;

// Opens Target alone (waiting up to kOverlayRestoreWaitMs while another program holds it),
// writes what the rewrite lost and flushes it. Raises the system's error when the file cannot
// be had or written, and "Invalid PE file: " when the rewritten file does not hold together.
void RestoreOverlay(const ContainedTarget& target, const PeOverlay& overlay);

}  // namespace sfx
