#pragma once
// Gives a PE file a new set of resources without the system's resource update API. The
// resource section is rebuilt where it is when only the relocations follow it (they move up
// behind it), as in files that linkers write; otherwise the resources go into a new last
// section and the old one stays in place unused. Either way a large resource section starts
// on a page boundary in the file, so that a loader can map the package instead of reading it.
// The headers (sizes, directories) and the image checksum are set to match. Works on any host, for any size of data the 32-bit image
// fields allow, and writes its output in order so that large data is never copied.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "authoring/pe/installer_identity.h"
#include "authoring/pe/pe_resources.h"

namespace sfx {

// Receives the output file's bytes, in order.
using OutputSink = std::function<void(std::span<const uint8_t>)>;

// Writes Image with Resources as its resources to Sink. Fails with an Error when Image is
// not a PE file that holds together, is signed (sign after embedding), or needs a new
// section and has no room for one more section header.
void WritePeWithResources(std::span<const uint8_t> image, const ResourceList& resources, const OutputSink& sink);
std::vector<uint8_t> PeWithResources(std::span<const uint8_t> image, const ResourceList& resources);

// The installer: Stub with Package as its RCDATA resource "LR4" (language neutral), every
// other resource of the stub kept, apart from those that Identity replaces.
void WriteInstaller(std::span<const uint8_t> stub, std::span<const uint8_t> package, const OutputSink& sink,
                    const InstallerIdentity& identity = {});
std::vector<uint8_t> Installer(std::span<const uint8_t> stub, std::span<const uint8_t> package,
                               const InstallerIdentity& identity = {});

}  // namespace sfx
