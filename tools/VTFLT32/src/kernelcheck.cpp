// The sizes and values a kernel may hold, and the messages that say why a
// kernel is refused.  Convolution kernels hold -128..128, morphology kernels
// 0 and 1 (the cells of their structuring element); the editor shows at
// most 9 x 9 cells, and no kernel of the tool is larger.  The filter library
// itself reads any value of 16 bits and sides up to 255, so these limits
// are checked here, before a kernel is saved or applied.
#include "kernels.h"

namespace flt {

namespace {

const VtStringEntry kCheckStrings[] = {
    {kStrMorphValues, "ﾓﾌｫﾛｼﾞｶﾙ ﾌｨﾙﾀでは､ｶｰﾈﾙﾃﾞｰﾀの値は0ないし1のみです｡"},
    {kStrInvalidKernel, "不正なｶｰﾈﾙﾃﾞｰﾀ"},
    {kStrOutOfRangeCaption, "ｶｰﾈﾙﾃﾞｰﾀがﾚﾝｼﾞ内にありません"},
    {kStrOutOfRange, "このｶｰﾈﾙは､-128～128の範囲外のﾃﾞｰﾀを含んでいます"},
    {kStrTooLarge,
        "ｶｰﾈﾙｻｲｽﾞがｶｰﾈﾙ編集に比べ大きすぎます。\n メモ帳などのｱﾌﾟﾘｹｰｼｮﾝを使って %s ファイルを編集して下さい。"},
    {kStrTooLargeCaption, "ｶｰﾈﾙｻｲｽﾞが大き過ぎます"},
    {kStrKernelBadSize, "ｶｰﾈﾙのｻｲｽﾞまたはｵﾌｾｯﾄが不正です"},
    {kStrKernelTooFew, "ｶｰﾈﾙﾃﾞｰﾀの値が足りません"},
    {kStrKernelTooMany, "ｶｰﾈﾙﾃﾞｰﾀの値が多すぎます"},
    {kStrKernelNoMemory, "ﾒﾓﾘ不足です"},
};

const StringTable g_checkStrings(kCheckStrings);

constexpr int kConvolutionLow = -128;
constexpr int kConvolutionHigh = 128;

} // namespace

int CheckKernelValues(const OpxFltKernel& kernel, bool morph)
{
    if (!kernel.values || kernel.width < 1 || kernel.height < 1 || kernel.xOffset < 0 || kernel.xOffset >= kernel.width
        || kernel.yOffset < 0 || kernel.yOffset >= kernel.height)
        return static_cast<int>(kStrInvalidKernel);
    if (kernel.width > kMaxKernelSide || kernel.height > kMaxKernelSide)
        return static_cast<int>(kStrTooLarge);
    const int count = kernel.width * kernel.height;
    for (int i = 0; i < count; ++i) {
        const int v = kernel.values[i];
        if (morph ? v != 0 && v != 1 : v < kConvolutionLow || v > kConvolutionHigh)
            return static_cast<int>(morph ? kStrMorphValues : kStrOutOfRange);
    }
    return 0;
}

UINT KernelCheckCaption(int textId)
{
    switch (textId) {
    case kStrOutOfRange:
        return kStrOutOfRangeCaption;
    case kStrTooLarge:
        return kStrTooLargeCaption;
    default:
        return kStrInvalidKernel; // 10427 and 10428 both go under "invalid kernel data"
    }
}

} // namespace flt
