#pragma once
// Links for the tests that an installer must not follow out of its destination.
#include <string>

namespace sfx::test {

bool UnderWine();

// Makes Link (a new name) a symbolic link to Target; both are Windows paths. Under Wine the link
// is a Unix symbolic link made by the host's ln, which Wine 8 shows as it shows a Windows link
// (its CreateSymbolicLinkW does nothing); under Windows it is made with CreateSymbolicLinkW, which
// needs the right to create links. Empty on success, else why there is none.
std::string MakeSymbolicLink(const std::string& link, const std::string& target, bool folder);

// Removes Folder (ending with a backslash) with everything in it, a symbolic link as the link
// itself. Wine 8 deletes a link's target and leaves the link when asked to delete the link, so
// under Wine the host's rm removes the folder.
void RemoveFolderTreeWithLinks(const std::string& folder);

}  // namespace sfx::test
