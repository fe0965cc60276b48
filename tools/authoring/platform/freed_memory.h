#pragma once
// Memory that sfxpack has freed, given back to the system, so that its peak is what it holds at
// once: diff holds a file's versions, its forms and a block's window one after another,
// megabytes each, from several threads.
namespace sfx {

// From now on, a large buffer goes back as soon as it is freed.
void ReturnLargeBuffersWhenFreed();
// Gives back what the freed buffers leave unused, once a stage of work that made many of them
// is over.
void ReturnFreedMemory();

}  // namespace sfx
