/* Encodes the input that In yields after its first Preset_size bytes, which the encoder keeps
   in its dictionary (so that the data may refer to them) but does not code: a decoder must
   start with the same bytes in its window (codec/lzma_data.h). The encoder's dictionary must
   hold the preset. Otherwise as LzmaEnc_Encode (Progress is told of the coding after the preset
   only). */
#ifndef SFX_LZMA_AFTER_PRESET_H
#define SFX_LZMA_AFTER_PRESET_H

#include "LzmaEnc.h"

#ifdef __cplusplus
extern "C" {
#endif

SRes SfxLzmaEncodeAfterPreset(CLzmaEncHandle handle, ISeqOutStream *out, ISeqInStream *in, UInt32 preset_size,
                              ICompressProgress *progress, ISzAlloc *alloc, ISzAlloc *alloc_big);

#ifdef __cplusplus
}
#endif

#endif
