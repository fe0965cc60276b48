/* The SDK encoder, compiled here rather than on its own, with an entry point more: encoding
   data after a preset dictionary, with a match finder of our own. The SDK has no such call,
   but its encoder state is all there: the finder has passed over the preset without its being
   coded, and the coder starts at the preset's end, as a decoder that has the preset in its
   window expects. */
#include SFX_LZMA_ENC_SOURCE

#include "lzma_after_preset.h"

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
