/* The SDK encoder, compiled here rather than on its own, with one entry point more: encoding
   data after a preset dictionary. The SDK has no such call, but its encoder state is all
   there: the match finder is run over the preset without coding it, and the coder then starts
   at the preset's end, as a decoder that has the preset in its window expects. */
#include SFX_LZMA_ENC_SOURCE

#include "lzma_after_preset.h"

SRes SfxLzmaEncodeAfterPreset(CLzmaEncHandle handle, ISeqOutStream *out, ISeqInStream *in, UInt32 preset_size,
                              ICompressProgress *progress, ISzAlloc *alloc, ISzAlloc *alloc_big)
{
  CLzmaEnc *p = (CLzmaEnc *)handle;
  RINOK(LzmaEnc_Prepare(handle, out, in, alloc, alloc_big));
  p->matchFinder.Init(p->matchFinderObj);
  p->needInit = 0;
  while (preset_size > 0)
  {
    /* Skip reads on from the input as it goes, keeping the window the dictionary needs. */
    const UInt32 step = preset_size < ((UInt32)1 << 20) ? preset_size : ((UInt32)1 << 20);
    p->matchFinder.Skip(p->matchFinderObj, step);
    preset_size -= step;
    p->nowPos64 += step;
  }
  RINOK(CheckErrors(p));
  return LzmaEnc_Encode2(p, progress);
}
