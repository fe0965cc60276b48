/* Encoding data after a preset, which the encoder keeps in its dictionary (so that the data may
   refer to it) but does not code: a decoder must start with the same bytes in its window
   (codec/lzma_data.h). */
#ifndef SFX_LZMA_AFTER_PRESET_H
#define SFX_LZMA_AFTER_PRESET_H

#include "LzmaEnc.h"
#include "LzFind.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Encodes the input that In yields after its first Preset_size bytes, the preset. The encoder's
   dictionary must hold the preset. Otherwise as LzmaEnc_Encode (Progress is told of the coding
   after the preset only). */
SRes SfxLzmaEncodeAfterPreset(CLzmaEncHandle handle, ISeqOutStream *out, ISeqInStream *in, UInt32 preset_size,
                              ICompressProgress *progress, ISzAlloc *alloc, ISzAlloc *alloc_big);

/* The same for a window held whole in memory, its first Preset_size bytes the preset. Finder
   (over the window, standing at Preset_size) takes the place of the SDK's match finder,
   which the encoder then never allocates. The encoder's dictionary size (its props) is only
   written into the header: it must reach over the whole window. Otherwise as LzmaEnc_Encode
   (Progress is told of the coding after the preset only). */
SRes SfxLzmaEncodeWithFinder(CLzmaEncHandle handle, ISeqOutStream *out, const IMatchFinder *finder,
                             void *finder_object, UInt32 preset_size, ICompressProgress *progress,
                             ISzAlloc *alloc, ISzAlloc *alloc_big);

/* While SfxLzmaEncodeWithFinder runs (its finder asks): how many bytes the finder stands ahead
   of what has been coded, and the bytes of output so far. */
void SfxLzmaEncoderPlace(CLzmaEncHandle handle, UInt32 *ahead, UInt64 *written);

#ifdef __cplusplus
}
#endif

#endif
