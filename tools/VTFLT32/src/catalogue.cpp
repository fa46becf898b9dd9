// The filter catalogue: for every filter the page that offers it, its
// option dialog and its texts; the progress texts, the names of the
// morphology shapes and the element lists they stand for.
#include "flt.h"

#include <algorithm>
#include <cstring>

namespace flt {

namespace {

// Progress texts (what the status bar says while a filter runs), the undo
// entry's text, and the descriptions the sheet shows under a filter.
const VtStringEntry kCatalogueStrings[] = {
    {10403, "ﾌｨﾙﾀ"},
    {10404, "ﾛｰﾊﾟｽ ﾌｨﾙﾀ処理中..."},
    {10405, "ﾒﾃﾞｨｱﾝ ﾌｨﾙﾀ処理中..."},
    {10406, "ﾊｲﾊﾟｽ ﾌｨﾙﾀ処理中..."},
    {10407, "ｼｬｰﾌﾟ処理中..."},
    {10408, "ｿｰﾍﾞﾙ ﾌｨﾙﾀ処理中..."},
    {10409, "位相ﾌｨﾙﾀ処理中..."},
    {10410, "ﾗﾌﾟﾗｼｱﾝ ﾌｨﾙﾀ処理中..."},
    {10411, "分散ﾌｨﾙﾀ処理中..."},
    {10412, "ﾛﾊﾞｰﾂ ﾌｨﾙﾀ処理中..."},
    {10413, "収縮処理中..."},
    {10414, "膨張処理中..."},
    {10415, "ｵｰﾌﾟﾆﾝｸﾞ処理中..."},
    {10416, "ｸﾛｰｼﾞﾝｸﾞ処理中..."},
    {10417, "細線化処理中..."},
    {10418, "ｳｫｰﾀｰｼｪｯﾄﾞ分割処理中..."},
    {10419, "背景の算出中..."},
    {10422, "枝払い処理中..."},
    {10439, "縮退処理中..."},
    {10440, "距離ﾏｯﾌﾟ作成中..."},
    {10441, "ｶﾞｳｽ ﾌｨﾙﾀ処理中..."},
    {10442, "分岐点と端点の検出中..."},
    {10656, "局所ﾋｽﾄｸﾞﾗﾑ平坦化処理中..."},
    {10659, "ﾗﾝｸ ﾌｨﾙﾀ処理中..."},
    {10680, "ﾉｲｽﾞ除去処理中..."},

    {10627, "ｿｰﾍﾞﾙ: 水平と垂直の勾配の大きさで輪郭を強調します｡"},
    {10628, "ﾛﾊﾞｰﾂ: 斜め方向の差分で細い輪郭を強調します｡"},
    {10629, "ﾗﾌﾟﾗｽ: 全方向の2次微分で輪郭を抽出します｡"},
    {10630, "分散: 近傍の輝度のばらつきを表示し､ﾃｸｽﾁｬの境界を示します｡"},
    {10631, "位相: 輝度勾配の方向を輝度として表示します｡"},
    {10632, "水平ｴｯｼﾞ: 水平方向の輪郭を強調します｡"},
    {10633, "垂直ｴｯｼﾞ: 垂直方向の輪郭を強調します｡"},
    {10634, "ﾛｰﾊﾟｽ: 近傍の平均で画像を平滑化し､細かいﾉｲｽﾞを減らします｡"},
    {10635, "ﾊｲﾊﾟｽ: 高い周波数を強調し､細部を際立たせます｡"},
    {10636, "ｶﾞｳｽ: ｶﾞｳｽ分布の重みで平滑化します｡行と列の2回の1次元処理です｡"},
    {10637, "ﾊｲｶﾞｳｽ: ｶﾞｳｽ形の核で細部を強調します｡"},
    {10638, "局所ﾋｽﾄｸﾞﾗﾑ平坦化: 窓ごとにｺﾝﾄﾗｽﾄを調整し､局所の細部を見やすくします｡"},
    {10640, "背景の平坦化: 対象より大きい背景のむらを取り除きます｡"},
    {10641, "ﾒﾃﾞｨｱﾝ: 近傍の中央値で置き換え､輪郭を保ったまま点状のﾉｲｽﾞを除きます｡"},
    {10642, "収縮: 明るい対象を構造要素の形で縮めます｡"},
    {10643, "膨張: 明るい対象を構造要素の形で広げます｡"},
    {10644, "ﾄｯﾌﾟﾊｯﾄ: 暗い背景の上の小さな明るい対象を抽出します｡"},
    {10645, "ｳｪﾙ: 明るい背景の上の小さな暗い対象を抽出します｡"},
    {10646, "縮退: 対象を1点になるまで縮め､新しい画像に出力します｡"},
    {10647, "ｳｫｰﾀｰｼｪｯﾄﾞ: 接触した対象を分割線で切り離します｡"},
    {10648, "細線化: 対象を幅1画素の骨格にします｡"},
    {10649, "枝払い: 骨格の短い枝を取り除きます｡"},
    {10650, "距離ﾏｯﾌﾟ: 対象内の各画素の背景までの距離を新しい画像に出力します｡"},
    {10651, "ｽｶﾙﾌﾟﾄ: 浮き彫りのような立体的な効果を付けます｡"},
    {10652, "背景の抽出: 対象を取り除いた背景を新しい画像に出力します｡"},
    {10653, "ｼｬｰﾌﾟ: ｱﾝｼｬｰﾌﾟ ﾏｽｸで輪郭をくっきりさせます｡"},
    {10654, "ｵｰﾌﾟﾝ: 収縮の後に膨張し､小さな明るい点と細いつながりを除きます｡"},
    {10655, "ｸﾛｰｽﾞ: 膨張の後に収縮し､小さな穴と隙間を埋めます｡"},
    {10662, "ﾗﾝｸ: 近傍の順位で置き換え､しきい値を超える画素だけを変えます｡"},
    {10677, "分岐点と端点: 骨格の端点と分岐点を検出します｡"},
    {10681, "ﾉｲｽﾞ除去: 周囲と大きく異なる孤立した画素を取り除きます｡"},
};

// Nothing else here names this object. Its constructor is handed the whole array, and the texts
// are then fetched by number through Text(). Each nonzero text number in kCatalogue and in
// morphologyProgressId has its entry in that array, so a number changed in one place must be
// changed in the other.
const StringTable g_catalogueStrings(kCatalogueStrings);

// The Kernels page offers the user's own kernels; the macro-only filters
// sit on no page.
const std::vector<FilterInfo> kCatalogue = {
    {kLoPass, kPageEnhance, kNoPage, 300, 10634, 10404},
    {kMedian, kPageEnhance, kNoPage, 300, 10641, 10405},
    {kHiPass, kPageEnhance, kNoPage, 300, 10635, 10406},
    {kSharpen, kPageEnhance, kNoPage, 300, 10653, 10407},
    {kFlatten, kPageEnhance, kNoPage, 600, 10640, 10419},
    {kRank, kPageEnhance, kNoPage, 1062, 10662, 10659},
    {kGauss, kPageEnhance, kNoPage, 1119, 10636, 10441},
    {kHiGauss, kPageEnhance, kNoPage, 1115, 10637, 0},
    {kLocHistEq, kPageEnhance, kNoPage, 1116, 10638, 10656},
    {kDespeckle, kPageEnhance, kNoPage, 303, 10681, 10680},
    {kSobel, kPageEdge, kNoPage, 0, 10627, 10408},
    {kPhase, kPageEdge, kPageSpecial, 0, 10631, 10409},
    {kRoberts, kPageEdge, kNoPage, 0, 10628, 10412},
    {kVariance, kPageEdge, kNoPage, 616, 10630, 10411},
    {kLaplace, kPageEdge, kNoPage, 300, 10629, 0},
    {kHorzEdge, kPageEdge, kNoPage, 300, 10632, 0},
    {kVertEdge, kPageEdge, kNoPage, 300, 10633, 0},
    {kErode, kPageMorph, kNoPage, 200, 10642, 10413},
    {kDilate, kPageMorph, kNoPage, 200, 10643, 10414},
    {kOpen, kPageMorph, kNoPage, 200, 10654, 10415},
    {kClose, kPageMorph, kNoPage, 200, 10655, 10416},
    {kThin, kPageMorph, kNoPage, 500, 10648, 10417},
    {kWatershed, kPageMorph, kNoPage, 601, 10647, 10418},
    {kPrune, kPageMorph, kNoPage, 500, 10649, 10422},
    {kTopHat, kPageMorph, kNoPage, 300, 10644, 0},
    {kWell, kPageMorph, kNoPage, 300, 10645, 0},
    {kReduce, kPageMorph, kNoPage, 1118, 10646, 10439},
    {kBranchEnd, kPageMorph, kNoPage, 1120, 10677, 10442},
    {kDistance, kPageMorph, kPageSpecial, 1117, 10650, 10440},
    {kUserConvolve, kPageKernels, kNoPage, 300, 0, 0},
    {kUserMorph, kPageKernels, kNoPage, 615, 0, 0},
    {kExtractBkgnd, kPageSpecial, kNoPage, 600, 10652, 10419},
    {kSculpt, kPageSpecial, kNoPage, 300, 10651, 0},
    {kLaplacian, kNoPage, kNoPage, 300, 0, 10410},
    {kUserErodeFile, kNoPage, kNoPage, 0, 0, 0},
    {kUserDilateFile, kNoPage, kNoPage, 0, 0, 0},
};

// The progress text of user morphology by its operation.
UINT morphologyProgressId(int operation)
{
    // The four numbers are the ones the kErode, kDilate, kOpen and kClose rows carry in
    // kCatalogue, so a user element shows the same progress text as the built-in operation.
    switch (operation) {
    case kMorphErode:
        return 10413;
    case kMorphDilate:
        return 10414;
    case kMorphOpen:
        return 10415;
    case kMorphClose:
        return 10416;
    // 0 also tells FilterProgressText that the value is no morphology operation, so no real
    // operation may be given 0 here.
    default:
        return 0;
    }
}

} // namespace

// Hands out the constant table itself, not a copy, with the rows in the order written above.
// References and pointers into it stay good until the module's static objects are destroyed.
const std::vector<FilterInfo>& Catalogue()
{
    return kCatalogue;
}

// A linear search by id that gives the first matching row. The result points into kCatalogue, so
// the caller must not free it, and it is nullptr for an id without a row.
const FilterInfo* FindFilter(int id)
{
    const auto it
        = std::find_if(kCatalogue.begin(), kCatalogue.end(), [id](const FilterInfo& f) { return f.id == id; });
    return it == kCatalogue.end() ? nullptr : &*it;
}

// User morphology and the two file filters get their text from the parameters or the state, since
// their catalogue rows hold 0 as progress text; every other filter goes through its row. An empty
// string means there is nothing to show.
std::string FilterProgressText(const FilterParams& params, const FilterToolState& state)
{
    switch (params.filterId) {
    case kUserMorph: {
        // ApplyFilter takes the operation copy first; a caller that did not
        // (the preview) still names the operation in the shape field.
        const int operation = morphologyProgressId(params.operationCopy) ? params.operationCopy : params.shape;
        // The lookup is repeated because the shape field, used as the fallback, may hold no
        // operation either. With kMorphOpen in operationCopy the id is 10415; with no operation
        // there and kMorphErode in shape it is 10413; with neither it is 0 and the text is empty.
        const UINT id = morphologyProgressId(operation);
        return id ? Text(id) : std::string();
    }
    case kUserErodeFile:
    case kUserDilateFile:
        // These two show the kernel's name instead of a fixed text. strnlen stops at the end of
        // the buffer, so a name that fills it without a terminating zero is still read within
        // bounds. This relies on kernelName being an array: for a pointer, sizeof would give the
        // pointer's size.
        return std::string(state.kernelName, strnlen(state.kernelName, sizeof state.kernelName));
    default:
        break;
    }
    const FilterInfo* info = FindFilter(params.filterId);
    // Two cases end in an empty string: an id without a row, and a row whose progress text is 0,
    // such as kSculpt or kUserConvolve.
    return info && info->progressId ? Text(info->progressId) : std::string();
}

// The results are string literals, so they need no freeing. An unknown code gives an empty string,
// never nullptr.
const char* MorphoShapeName(int code)
{
    switch (code) {
    case kShape2x2Square:
        return "MORPHO_2x2SQUARE";
    case kShape3x1Row:
        return "MORPHO_3x1ROW";
    case kShape1x3Column:
        return "MORPHO_1x3COLUMN";
    case kShape3x3Cross:
        return "MORPHO_3x3CROSS";
    case kShape5x5Octagon:
        return "MORPHO_5x5OCTAGON";
    case kShape7x7Octagon:
        return "MORPHO_7x7OCTAGON";
    case kShape11x11Octagon:
        return "MORPHO_11x11OCTAGON";
    default:
        return "";
    }
}

// Writes the elements to apply in order and returns how many there are. Entries past that count
// are left untouched, so the caller must read only the returned number, but out needs room for
// three.
int BuildStructuringElement(int code, int out[3])
{
    // The large octagons are built up from the cross and the 5x5 octagon,
    // one after the other.
    switch (code) {
    // The reach of successive elements adds up: the cross reaches 1 pixel from its centre and the
    // 5x5 octagon 2, together 3, which makes a width of 2 * 3 + 1 = 7.
    case kShape7x7Octagon:
        out[0] = kShape3x3Cross;
        out[1] = kShape5x5Octagon;
        return 2;
    // Here the reach is 1 + 2 + 2 = 5, hence a width of 11.
    case kShape11x11Octagon:
        out[0] = kShape3x3Cross;
        out[1] = kShape5x5Octagon;
        out[2] = kShape5x5Octagon;
        return 3;
    // Any other code is passed on as a single element without a check, including one that
    // MorphoShapeName does not know.
    default:
        out[0] = code;
        return 1;
    }
}

// Unlike MorphoShapeName, this returns nullptr when there is no name, so the result must be tested
// before it is used as a string. kLaplace has a name here, while the separate id kLaplacian does
// not.
const char* BuiltInKernelBase(int filterId)
{
    switch (filterId) {
    case kHiGauss:
        return "HIGAUSS";
    case kLaplace:
        return "LAPLACE";
    case kHorzEdge:
        return "HORZEDGE";
    case kVertEdge:
        return "VERTEDGE";
    case kTopHat:
        return "TOPHAT";
    case kWell:
        return "WELL";
    case kSculpt:
        return "SCULPT";
    default:
        return nullptr;
    }
}

} // namespace flt
