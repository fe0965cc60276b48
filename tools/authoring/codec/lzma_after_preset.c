/* The SDK encoder, compiled here rather than on its own, with entry points more: encoding
   data after a preset dictionary, with the SDK's match finder or one of our own. The SDK has
   no such calls, but its encoder state is all there: the match finder is run over the preset
   without coding it, and the coder then starts at the preset's end, as a decoder that has the
   preset in its window expects. */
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

SRes SfxLzmaEncodeWithFinder(CLzmaEncHandle handle, ISeqOutStream *out, const IMatchFinder *finder,
                             void *finder_object, UInt32 preset_size, ICompressProgress *progress,
                             ISzAlloc *alloc, ISzAlloc *alloc_big)
{
  CLzmaEnc *p = (CLzmaEnc *)handle;
  const UInt32 dictionary = p->dictSize;
  UInt32 i;
  SRes result;
  /* The encoder allocates the SDK's match finder for its dictionary: for the least one, and
     with direct input (no buffer of its own), as it is never asked. The dictionary's size
     then sets the distances the coder's prices cover. */
  p->dictSize = (UInt32)1 << 12;
  p->matchFinderBase.directInput = 1;
  p->matchFinderBase.bufferBase = 0;
  p->matchFinderBase.directInputRem = 0;
  p->matchFinderBase.result = SZ_OK;
  p->rc.outStream = out;
  result = LzmaEnc_AllocAndInit(p, 0, alloc, alloc_big);
  p->dictSize = dictionary;
  if (result != SZ_OK)
    return result;
  for (i = 0; i < (UInt32)kDicLogSizeMaxCompress; i++)
    if (dictionary <= ((UInt32)1 << i))
      break;
  p->distTableSize = i * 2;
  LzmaEnc_InitPrices(p);
  p->matchFinder = *finder;
  p->matchFinderObj = finder_object;
  p->needInit = 0;
  p->nowPos64 = preset_size;
  return LzmaEnc_Encode2(p, progress);
}

void SfxLzmaEncoderPlace(CLzmaEncHandle handle, UInt32 *ahead, UInt64 *written)
{
  CLzmaEnc *p = (CLzmaEnc *)handle;
  *ahead = p->additionalOffset;
  *written = RangeEnc_GetProcessed(&p->rc);
}
