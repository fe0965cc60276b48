#pragma once
// The journal of an all-or-nothing run on disk (engine/run_journal.h) and what it is for: a
// commit that moves every target aside and every new file into place, and putting the
// destination back to one version after a failure or a kill in the middle.
#include <optional>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/run_journal.h"

namespace sfx {

// Writes Journal into Destination as a new file of ours, flushed, and moves it over the
// journal's name, so that the journal is there whole or not at all.
void PutRunJournal(const std::wstring& destination, const RunJournal& journal);

// The journal in Destination; nothing when there is none. Raises its damage, or why it cannot
// be read.
std::optional<RunJournal> FindRunJournal(const std::wstring& destination);

void RemoveRunJournal(const std::wstring& destination);

// An entry's files in a commit: its target as the run checked it, and its new file, held open
// (none for a deletion).
struct CommitFiles {
  const ContainedTarget* Target = nullptr;
  NewFileBeside* File = nullptr;
};

// Moves each entry's target aside (to its OldName) and its new file into place, Files giving
// both in the entries' order; a deletion only moves its target aside. Every file moved into
// place is kept. Moved, when given, is called after every move: tests stop the process there.
// Returns the files moved aside, still open (none where no target stood). Raises the failure
// of the first move that fails; the caller then lets go of the files not moved (which removes
// them) and settles the journal.
std::vector<std::optional<OpenedFile>> CommitRunJournal(const RunJournal& journal, const std::vector<CommitFiles>& files,
                                                        FunctionRef<void()> moved = nullptr);

// After a commit that the journal records as done: each file moved aside (Old, as
// CommitRunJournal returned them) becomes its target's ".bak" copy when the journal asks for
// backups, else it is removed, through the handle the commit kept. Raises the first failure;
// settling the journal then finishes the rest.
void FinishCommit(const RunJournal& journal, const std::vector<CommitFiles>& files,
                  const std::vector<std::optional<OpenedFile>>& old);

// What settling a journal did.
enum class Settled { NewVersion, OldVersion };

// Puts every file of Journal to one version. When the journal says the commit was done, or
// every change is found in place (each target moved aside and its new file moved in), the new
// version is completed: the old files become ".bak" copies when the journal asks for backups,
// else they are removed. Otherwise every new file is removed and every old one moved back. The
// journal stays; the caller removes it. Raises the first failure; settling again later goes on
// from where it stopped.
Settled SettleRunJournal(const std::wstring& destination, const RunJournal& journal);

}  // namespace sfx
