/*
 * Builds small HEIF files in memory and compares the verdict of HeifCodedSizeCheck::check with an
 * expected outcome, case by case. The helpers let a case vary the sequence parameter set, the
 * configuration, the item data or the derived image around a picture, while the rest stays well
 * formed. A second suite sends files from the real encoder through the same check and expects them
 * to fit. The last suite tests the layer below, the parser that turns a parameter set into a coded
 * size and a crop window in luma samples.
 */
#include "Platform/HeifCodedSizeCheck.h"
#include "Platform/HevcSequenceParameterSet.h"

#include "Support/HeifFixtures.h"
#include "Support/ImageFixtures.h"

#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace Tessary::HeifCodedSizeCheck {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Outcome. Without it a failed comparison would show a bare value instead of the outcome's
// name. The switch has no default branch, so a compiler that reports unhandled enumerators points
// here when one is added.
static void PrintTo(Outcome outcome, std::ostream *out)
{
    switch (outcome) {
    case Outcome::fits:
        *out << "fits";
        return;
    case Outcome::largerThanDeclared:
        *out << "largerThanDeclared";
        return;
    case Outcome::beyondLimits:
        *out << "beyondLimits";
        return;
    case Outcome::unsupportedCoding:
        *out << "unsupportedCoding";
        return;
    case Outcome::unreadable:
        *out << "unreadable";
        return;
    }
}

} // namespace Tessary::HeifCodedSizeCheck

namespace {

using Outcome = HeifCodedSizeCheck::Outcome;

// The loader's limits.
constexpr HeifCodedSizeCheck::Limits s_limits{50'000, 200'000'000};

// Parameter sets and a slice of no interest here but their NAL unit types.
const QByteArray s_vps("\x40\x01\x0c\x01\xff\xff\x01\x60", 8);
const QByteArray s_pps("\x44\x01\xc1\x73\xc0\x89", 6);
const QByteArray s_slice("\x26\x01\xaf\x09\x40\xbc", 6);

// Fields not set here keep the defaults of SpsFields. The functions below take such a value,
// change their copy and return it, so they can be nested and leave shared constants such as
// s_fitting untouched.
SpsFields coding(quint32 width, quint32 height)
{
    SpsFields fields;
    fields.width = width;
    fields.height = height;
    return fields;
}

// The window's offsets as coded, in chroma samples.
SpsFields windowed(SpsFields fields, quint32 left, quint32 right, quint32 top, quint32 bottom)
{
    // The flag has to go with the offsets, as it announces the window in the parameter set. What
    // an offset is worth depends on the chroma format: a bottom offset of 4 removes 8 luma rows in
    // 4:2:0, but 4 rows in 4:2:2 and in grey.
    fields.conformanceWindow = true;
    fields.windowLeft = left;
    fields.windowRight = right;
    fields.windowTop = top;
    fields.windowBottom = bottom;
    return fields;
}

// Formats 0 to 3 are grey, 4:2:0, 4:2:2 and 4:4:4; one case passes 4 to get a set that must be
// refused. Separate planes go with format 3, and the crop offsets then count single luma samples,
// as they do for grey.
SpsFields withChroma(SpsFields fields, quint32 chromaFormat, bool separatePlanes = false)
{
    fields.chromaFormat = chromaFormat;
    fields.separateColourPlanes = separatePlanes;
    return fields;
}

// Sub-layer profiles and levels stand before the picture size in a parameter set, and these
// arguments decide how many bits they take. A parser that skipped the wrong number would read the
// size from shifted bits.
SpsFields withSubLayers(SpsFields fields, quint32 maxSubLayersMinus1, bool profiles, bool levels)
{
    fields.maxSubLayersMinus1 = maxSubLayersMinus1;
    fields.subLayerProfiles = profiles;
    fields.subLayerLevels = levels;
    return fields;
}

// That makes 815,816,064 luma samples. The height is above the 50,000 of the limits too, yet the
// cases that declare 64 × 48 expect largerThanDeclared for it; beyondLimits is expected where the
// declared size itself is too large.
const SpsFields s_huge = coding(12488, 65328);
const SpsFields s_fitting = coding(64, 48);

// An HEVC image item declaring `declared`, configured with `configuration` (VPS, SPS, PPS when
// not given) and holding `data` (one slice when not given).
quint32 addHevcImage(HeifFileBuilder &file, QSize declared, const SpsFields &sps,
                     std::optional<QByteArray> configuration = std::nullopt,
                     std::optional<QByteArray> data = std::nullopt)
{
    const quint32 id = file.addItem("hvc1", data.value_or(lengthPrefixed({s_slice})));
    // The argument sps serves this default alone, so a case that passes its own configuration has
    // to put the parameter set into it. What a caller later adds to the returned id, such as a
    // rotation, follows the configuration and the size in the item's list of properties.
    file.addProperty(id, configuration.value_or(hvcCBox({s_vps, sequenceParameterSet(sps), s_pps})));
    file.addProperty(id, ispeBox(quint32(declared.width()), quint32(declared.height())));
    return id;
}

// The item meant to be shown is added first, here and in the other helpers that build a file, and
// none of them names a primary item. The one case that calls setPrimary does so to name an item
// that is not there.
QByteArray singleImage(QSize declared, const SpsFields &sps)
{
    HeifFileBuilder file;
    addHevcImage(file, declared, sps);
    return file.build();
}

// Hands over an item without properties, so that the change decides alone which configurations and
// sizes it gets. addHevcImage adds one of both and so cannot express a missing property.
QByteArray singleImageWith(const std::function<void(HeifFileBuilder &, quint32)> &change)
{
    HeifFileBuilder file;
    const quint32 id = file.addItem("hvc1", lengthPrefixed({s_slice}));
    change(file, id);
    return file.build();
}

// Builds the same box as the default in addHevcImage, for the cases that repeat it or damage its
// bytes.
QByteArray hevcConfiguration(const SpsFields &sps)
{
    return hvcCBox({s_vps, sequenceParameterSet(sps), s_pps});
}

// A reference to an array of five characters takes a four-letter code with its terminating null
// and rejects literals of another length at compile time. Properties and data are the same
// whatever the code, so the item type is all that differs between the resulting files.
QByteArray imageOfCoding(const char (&codec)[5])
{
    HeifFileBuilder file;
    const quint32 id = file.addItem(codec, QByteArray(16, '\x12'));
    file.addProperty(id, isoBox("av1C", QByteArray("\x81\x00\x0c\x00", 4)));
    file.addProperty(id, ispeBox(64, 48));
    return file.build();
}

// Describes a grid by how it differs from a single 64 × 64 tile shown as 64 × 48. The output is
// written into the grid's data and the declared size into its 'ispe', so a case can make the two
// disagree. The cases use designated initializers, which C++20 accepts only in the order of
// declaration, so moving a member here can break them.
struct GridSpec
{
    int rows = 1;
    int columns = 1;
    QSize tile{64, 64};
    QSize output{64, 48};
    QSize declared{64, 48};
    SpsFields tileSps = coding(64, 64);
    int tileCount = -1; // rows × columns
    QSize lastTile = {}; // when valid, a last tile of another size
    bool inIdat = true; // as libheif writes grids
    const char *tileCoding = "hvc1";
};

QByteArray gridFile(const GridSpec &spec)
{
    HeifFileBuilder file;
    const quint32 grid = file.addItem(
        "grid", gridData(spec.rows, spec.columns, quint32(spec.output.width()), quint32(spec.output.height())));
    if (spec.inIdat)
        file.putInIdat(grid);
    file.addProperty(grid, ispeBox(quint32(spec.declared.width()), quint32(spec.declared.height())));
    QList<quint32> tiles;
    // A count from zero upwards replaces the computed one, which lets a case leave a cell empty: 2
    // rows and 2 columns with a count of 3 give three tiles for four cells.
    const int count = spec.tileCount >= 0 ? spec.tileCount : spec.rows * spec.columns;
    for (int i = 0; i < count; ++i) {
        // This changes the declared size alone; the last tile still codes tileSps. In the case
        // with two sizes it therefore declares 64 × 32 while coding 64 × 64, and the expected
        // unreadable shows that unequal tiles weigh more than that excess.
        const QSize size = i == count - 1 && spec.lastTile.isValid() ? spec.lastTile : spec.tile;
        // The QByteArray makes this a comparison of characters. Two const char pointers would be
        // compared by address.
        if (QByteArray(spec.tileCoding) == "hvc1") {
            tiles.append(addHevcImage(file, size, spec.tileSps));
        } else {
            const quint32 tile = file.addItem("av01", QByteArray(16, '\x12'));
            file.addProperty(tile, ispeBox(quint32(size.width()), quint32(size.height())));
            tiles.append(tile);
        }
    }
    // The tiles' ids are known only now. Their order in the list is the order of the cells, row
    // after row.
    file.addReference("dimg", grid, tiles);
    return file.build();
}

// With av1 set the auxiliary item has no HEVC stream and auxiliarySps goes unused. The 'auxl'
// reference runs from the auxiliary image to the image it belongs to, whereas 'dimg' runs from a
// derived image to its inputs.
QByteArray withAuxiliary(const SpsFields &auxiliarySps, const QByteArray &auxCBoxBytes, bool av1 = false)
{
    HeifFileBuilder file;
    const quint32 image = addHevcImage(file, {64, 48}, s_fitting);
    quint32 auxiliary = 0;
    if (av1) {
        auxiliary = file.addItem("av01", QByteArray(16, '\x12'));
        file.addProperty(auxiliary, ispeBox(64, 48));
    } else {
        auxiliary = addHevcImage(file, {64, 48}, auxiliarySps);
    }
    file.addProperty(auxiliary, auxCBoxBytes);
    file.addReference("auxl", auxiliary, {image});
    return file.build();
}

const QByteArray s_alphaType = "urn:mpeg:hevc:2015:auxid:1";

// The identity declares 64 × 48 whatever its input declares. An input of 4000 × 3000 that codes
// what it declares is thus consistent in itself and still larger than the image the file presents.
QByteArray identityOf(QSize inputDeclared, const SpsFields &inputSps)
{
    HeifFileBuilder file;
    const quint32 identity = file.addItem("iden");
    file.addProperty(identity, ispeBox(64, 48));
    const quint32 input = addHevcImage(file, inputDeclared, inputSps);
    file.addReference("dimg", identity, {input});
    return file.build();
}

// The canvas goes into the overlay's data while its 'ispe' stays 64 × 48, so a larger canvas
// contradicts the declaration even though the layer fits.
QByteArray overlayOf(QSize canvas, const SpsFields &layerSps)
{
    HeifFileBuilder file;
    const quint32 overlay = file.addItem("iovl", overlayData(quint32(canvas.width()), quint32(canvas.height()), 1));
    file.putInIdat(overlay);
    file.addProperty(overlay, ispeBox(64, 48));
    const quint32 layer = addHevcImage(file, {64, 48}, layerSps);
    file.addReference("dimg", overlay, {layer});
    return file.build();
}

// The top-level box of `type` in `file`, whole.
QByteArray topLevelBox(const QByteArray &file, const char *type)
{
    qsizetype offset = 0;
    // A header takes at least 8 bytes, four of size and four of type, so the walk ends when fewer
    // remain. The size includes the header, and adding it to the offset leads to the next box. A
    // type that is not found gives an empty array.
    while (offset + 8 <= file.size()) {
        // Box sizes are big-endian. Going through quint8 keeps a byte above 0x7F from being
        // sign-extended over the higher bits where char is signed.
        const quint32 size = (quint32(quint8(file[offset])) << 24) | (quint32(quint8(file[offset + 1])) << 16)
            | (quint32(quint8(file[offset + 2])) << 8) | quint32(quint8(file[offset + 3]));
        if (file.mid(offset + 4, 4) == type)
            return file.mid(offset, size);
        offset += size;
    }
    return {};
}

// Holds a function instead of finished bytes, so a file is built while its own test runs and not
// when the table is set up.
struct CheckCase
{
    const char *name;
    std::function<QByteArray()> file;
    Outcome expected;
};

class HeifCodedSizeCheckTest : public ::testing::TestWithParam<CheckCase>
{ };

// A window may remove padding but not more. A 128 × 128 picture cropped by 14 chroma samples each
// way is 100 × 100 and fits. A 64 × 128 picture cropped by 40 chroma rows shows 64 × 48 as
// declared, yet counts as larger, since 80 hidden rows are more than filling up a block calls for.
// Coding less than declared fits.
TEST_P(HeifCodedSizeCheckTest, ComparesWhatTheStreamsCodeWithWhatTheContainerDeclares)
{
    EXPECT_EQ(HeifCodedSizeCheck::check(GetParam().file(), s_limits), GetParam().expected);
}

constexpr auto fits = Outcome::fits;
// Judged by what the decoder has to hold, not by what is shown. Cropping 12488 × 65328 by 6212
// columns and 32640 rows of chroma leaves exactly 64 × 48, and the outcome is still this one.
constexpr auto larger = Outcome::largerThanDeclared;
constexpr auto beyondLimits = Outcome::beyondLimits;
// AV1 gets this outcome as the main image, as a grid's tile and as the alpha of an HEVC image: one
// part the check cannot measure decides for the whole file.
constexpr auto unsupported = Outcome::unsupportedCoding;
// Stands for damaged input and also for input with two readings, such as two sizes or two
// configurations, where the check could settle on one and the decoder on the other.
constexpr auto unreadable = Outcome::unreadable;

// clang-format off
const CheckCase s_cases[] = {
    // What one image's parameter set codes against its 'ispe'.
    {"CodedAsDeclared", [] { return singleImage({64, 48}, s_fitting); }, fits},
    {"CodedFarLargerThanDeclared", [] { return singleImage({64, 48}, s_huge); }, larger},
    {"CodedSmallerThanDeclared", [] { return singleImage({64, 48}, coding(32, 32)); }, fits},
    {"LargeSizeCodedExactly", [] { return singleImage({40000, 4000}, coding(40000, 4000)); }, fits},
    {"PaddedToWholeBlocksAndCroppedBack", [] { return singleImage({64, 48}, windowed(coding(64, 56), 0, 0, 0, 4)); }, fits},
    {"PaddedToAFullBlockAndCroppedBack", [] { return singleImage({100, 100}, windowed(coding(128, 128), 0, 14, 0, 14)); }, fits},
    {"PaddedWithoutCrop", [] { return singleImage({64, 48}, coding(64, 56)); }, larger},
    {"CroppedByMoreThanPaddingInHeight", [] { return singleImage({64, 48}, windowed(coding(64, 128), 0, 0, 0, 40)); }, larger},
    {"CroppedByMoreThanPaddingInWidth", [] { return singleImage({64, 48}, windowed(coding(192, 48), 32, 32, 0, 0)); }, larger},
    {"CropHidingAHugePicture", [] { return singleImage({64, 48}, windowed(s_huge, 0, 6212, 0, 32640)); }, larger},
    {"CropTakingTheWholePicture", [] { return singleImage({64, 48}, windowed(s_fitting, 16, 16, 0, 0)); }, unreadable},
    {"Chroma422CropsRowsOneByOne", [] { return singleImage({64, 48}, windowed(withChroma(coding(64, 56), 2), 0, 0, 0, 4)); }, larger},
    {"Chroma422CropsColumnsInPairs", [] { return singleImage({100, 48}, windowed(withChroma(coding(112, 48), 2), 0, 6, 0, 0)); }, fits},
    {"GreyCropsInLumaSamples", [] { return singleImage({64, 48}, windowed(withChroma(coding(64, 56), 0), 0, 0, 0, 4)); }, larger},
    {"Chroma444CropsInLumaSamples", [] { return singleImage({64, 48}, windowed(withChroma(coding(64, 48), 3), 0, 40, 0, 0)); }, fits},
    {"SeparateColourPlanes", [] { return singleImage({64, 48}, withChroma(s_fitting, 3, true)); }, fits},
    {"SeparateColourPlanesCodingMore", [] { return singleImage({64, 48}, withChroma(s_huge, 3, true)); }, larger},
    {"SubLayersWithProfilesAndLevels", [] { return singleImage({64, 48}, withSubLayers(s_fitting, 3, true, true)); }, fits},
    {"SubLayersWithProfilesAndLevelsCodingMore", [] { return singleImage({64, 48}, withSubLayers(s_huge, 3, true, true)); }, larger},
    {"SubLayersWithLevelsOnly", [] { return singleImage({64, 48}, withSubLayers(s_fitting, 2, false, true)); }, fits},
    {"SevenSubLayersWithoutTheirParts", [] { return singleImage({64, 48}, withSubLayers(s_fitting, 6, false, false)); }, fits},
    // libheif 1.15 declares an image turned by a quarter as shown.
    {"QuarterTurnedDeclaredAsShown", [] {
         HeifFileBuilder file;
         // A value of 1 is one quarter turn. The stream codes 64 × 48 and the item declares 48 ×
         // 64, so the sides have to be exchanged before they are compared.
         file.addProperty(addHevcImage(file, {48, 64}, s_fitting), isoBox("irot", QByteArray(1, '\x01')));
         return file.build(); }, fits},
    {"HalfTurnedDeclaredTransposed", [] {
         HeifFileBuilder file;
         // A value of 2 is a half turn, which keeps width and height. The 64 coded columns then
         // stand against 48 declared ones.
         file.addProperty(addHevcImage(file, {48, 64}, s_fitting), isoBox("irot", QByteArray(1, '\x02')));
         return file.build(); }, larger},
    {"UnturnedDeclaredTransposed", [] { return singleImage({48, 64}, s_fitting); }, larger},
    {"QuarterTurnedGridDeclaredAsShown", [] {
         HeifFileBuilder file;
         const quint32 grid = file.addItem("grid", gridData(1, 1, 64, 48));
         file.addProperty(grid, ispeBox(48, 64));
         // Three quarter turns exchange the sides just as one does: the output of 64 × 48 is shown
         // as 48 × 64. The tile carries no turn and is measured against its own size.
         file.addProperty(grid, isoBox("irot", QByteArray(1, '\x03')));
         file.addReference("dimg", grid, {addHevcImage(file, {64, 64}, coding(64, 64))});
         return file.build(); }, fits},
    {"DeclaredBeyondTheLimits", [] { return singleImage({60000, 10}, coding(60000, 10)); }, beyondLimits},

    // Parameter sets in the item's data, which the decoder reads after the configuration's.
    {"ParameterSetOnlyInTheData", [] {
         HeifFileBuilder file;
         // The configuration has no sequence parameter set here, so the size stands in the item's
         // data alone. The s_fitting argument has no effect, because a configuration is given.
         addHevcImage(file, {64, 48}, s_fitting, hvcCBox({s_vps, s_pps}),
                      lengthPrefixed({sequenceParameterSet(s_huge), s_slice}));
         return file.build(); }, larger},
    {"LargerParameterSetInTheData", [] {
         HeifFileBuilder file;
         // The set in the configuration fits and the one in the data does not. Finding one that
         // fits must therefore not end the search.
         addHevcImage(file, {64, 48}, s_fitting, std::nullopt, lengthPrefixed({sequenceParameterSet(s_huge), s_slice}));
         return file.build(); }, larger},
    {"FittingParameterSetInTheDataToo", [] {
         HeifFileBuilder file;
         addHevcImage(file, {64, 48}, s_fitting, std::nullopt, lengthPrefixed({sequenceParameterSet(s_fitting), s_slice}));
         return file.build(); }, fits},
    {"DataWithTheTwoByteLengthsItsConfigurationDeclares", [] {
         HeifFileBuilder file;
         // The 2 is the size of the length fields in bytes, and both helpers have to be given the
         // same. Read as four-byte lengths, the first field would swallow the unit's two header
         // bytes and the large set would be missed.
         addHevcImage(file, {64, 48}, s_fitting, hvcCBox({s_vps, sequenceParameterSet(s_fitting), s_pps}, 2),
                      lengthPrefixed({sequenceParameterSet(s_huge), s_slice}, 2));
         return file.build(); }, larger},
    {"ParameterSetSplitAcrossExtents", [] {
         HeifFileBuilder file;
         const quint32 id = addHevcImage(file, {64, 48}, s_fitting, std::nullopt,
                                         lengthPrefixed({sequenceParameterSet(s_huge), s_slice}));
         // The set is cut apart between extents, so they have to be joined before units are read
         // from them.
         file.splitData(id, 7);
         return file.build(); }, larger},
    {"ParameterSetInAnArrayNamedOtherwise", [] {
         HeifFileBuilder file;
         // The last argument labels the array with a unit type other than that of the set in it.
         // The large size is still found, so the set's own header counts and not the label.
         addHevcImage(file, {64, 48}, s_fitting, hvcCBox({s_vps, sequenceParameterSet(s_huge), s_pps}, 4, 34));
         return file.build(); }, larger},
    {"NoParameterSetAnywhere", [] {
         HeifFileBuilder file;
         // Without a set there is no coded size to compare, and that must not pass for a fit.
         addHevcImage(file, {64, 48}, s_fitting, hvcCBox({s_vps, s_pps}));
         return file.build(); }, unreadable},
    {"ParameterSetCutShort", [] {
         HeifFileBuilder file;
         addHevcImage(file, {64, 48}, s_fitting, hvcCBox({s_vps, sequenceParameterSet(s_fitting).first(16), s_pps}));
         return file.build(); }, unreadable},
    {"FileCutInsideTheData", [] { return singleImage({64, 48}, s_fitting).chopped(2); }, fits},

    // A grid: its output against its 'ispe', its tiles' streams against theirs.
    {"GridOfFourTiles", [] { return gridFile({.rows = 2, .columns = 2, .output = {120, 100}, .declared = {120, 100}}); }, fits},
    {"GridOfOneLargerTileAsLibheifWritesSmallImages", [] { return gridFile({}); }, fits},
    {"GridInTheMediaData", [] { return gridFile({.inIdat = false}); }, fits},
    {"GridTileCodingMoreThanItsTile", [] { return gridFile({.tileSps = s_huge}); }, larger},
    {"GridOutputLargerThanDeclared", [] { return gridFile({.rows = 2, .columns = 2, .output = {128, 128}}); }, larger},
    {"GridWithASpareColumnOfTiles", [] { return gridFile({.columns = 3, .output = {120, 48}, .declared = {120, 48}}); }, larger},
    {"GridTilesFallingShortOfTheOutput", [] { return gridFile({.output = {100, 48}, .declared = {100, 48}}); }, unreadable},
    {"GridMissingATile", [] { return gridFile({.rows = 2, .columns = 2, .output = {120, 100}, .declared = {120, 100}, .tileCount = 3}); }, unreadable},
    {"GridTilesOfTwoSizes", [] { return gridFile({.rows = 1, .columns = 2, .output = {120, 48}, .declared = {120, 48}, .lastTile = QSize(64, 32)}); }, unreadable},
    {"GridTileBeyondTheLimits", [] { return gridFile({.tile = {50001, 64}, .tileSps = coding(50001, 64)}); }, beyondLimits},
    {"GridOfAv1Tiles", [] { return gridFile({.tileCoding = "av01"}); }, unsupported},
    {"GridOfItself", [] {
         HeifFileBuilder file;
         const quint32 grid = file.addItem("grid", gridData(1, 1, 64, 48));
         file.addProperty(grid, ispeBox(64, 48));
         // The grid is its own tile. Following references without noticing the way back would
         // never end, so the case also shows that the check returns.
         file.addReference("dimg", grid, {grid});
         return file.build(); }, unreadable},

    // The alpha image, decoded with its image; other auxiliary images are not.
    {"AlphaCodedAsDeclared", [] { return withAuxiliary(s_fitting, auxCBox(s_alphaType)); }, fits},
    {"AlphaCodingMore", [] { return withAuxiliary(s_huge, auxCBox(s_alphaType)); }, larger},
    {"AlphaOfAnotherCoding", [] { return withAuxiliary(s_fitting, auxCBox(s_alphaType), true); }, unsupported},
    {"AlphaNamedByTheCicpType", [] { return withAuxiliary(s_huge, auxCBox("urn:mpeg:mpegB:cicp:systems:auxiliary:alpha")); }, larger},
    {"DepthImageIsNotDecoded", [] { return withAuxiliary(s_huge, auxCBox("urn:mpeg:hevc:2015:auxid:2")); }, fits},
    {"AuxiliaryImageOfNoTypeIsCheckedAsAlpha", [] {
         // A 'pixi' property says nothing about the purpose of the auxiliary image. It is measured
         // as if it were alpha, so a missing type does not let a large picture through.
         return withAuxiliary(s_huge, isoFullBox("pixi", 0, 0, QByteArray("\x03\x08\x08\x08", 4))); }, larger},
    {"AuxiliaryTypeWithoutItsNulIsCheckedAsAlpha", [] {
         // A QByteArray made from a literal does not count the terminating null, so the text ends
         // with the box. With its null the same type names a depth image, which is passed over.
         return withAuxiliary(s_huge, isoFullBox("auxC", 0, 0, "urn:mpeg:hevc:2015:auxid:2")); }, larger},

    // Derived images.
    {"IdentityOfAFittingImage", [] { return identityOf({64, 48}, s_fitting); }, fits},
    {"IdentityOfALargerImage", [] { return identityOf({4000, 3000}, coding(4000, 3000)); }, larger},
    {"IdentityOfAnImageCodingMore", [] { return identityOf({64, 48}, s_huge); }, larger},
    {"OverlayOfAFittingImage", [] { return overlayOf({64, 48}, s_fitting); }, fits},
    {"OverlayCanvasLargerThanDeclared", [] { return overlayOf({4000, 3000}, s_fitting); }, larger},
    {"OverlayOfAnImageCodingMore", [] { return overlayOf({64, 48}, s_huge); }, larger},

    // Other codings.
    {"Av1Image", [] { return imageOfCoding("av01"); }, unsupported},
    {"JpegImage", [] { return imageOfCoding("jpeg"); }, unsupported},
    {"UncompressedImage", [] { return imageOfCoding("unci"); }, unsupported},

    // Boxes that cannot be read, or that a lenient reader might read otherwise than the decoder.
    {"MetaCutShort", [] { return singleImage({64, 48}, s_fitting).first(60); }, unreadable},
    {"SecondMetaBox", []() -> QByteArray {
         const QByteArray file = singleImage({64, 48}, s_fitting);
         // The copy is identical, so the two boxes do not even disagree; a second one is reason
         // enough to refuse.
         return file + topLevelBox(file, "meta"); }, unreadable},
    {"BoxSizeBelowItsHeader", [] {
         QByteArray file = singleImage({64, 48}, s_fitting);
         // The literal is split because the f of free is a hexadecimal digit and would otherwise
         // join the escape before it. The inserted box claims 4 bytes, less than its 8-byte
         // header, so the start of the next box cannot be told from it.
         return file.insert(topLevelBox(file, "ftyp").size(), QByteArray("\0\0\0\x04" "free", 8)); }, unreadable},
    {"ConfigurationCutShort", [] {
         QByteArray configuration = hevcConfiguration(s_fitting);
         // The box header takes 8 bytes, and byte 22 of the configuration record after it is the
         // number of arrays. Raising it makes a reader look for an array behind the end of the
         // box.
         configuration[8 + 22] = char(4); // one array more than it holds
         HeifFileBuilder file;
         addHevcImage(file, {64, 48}, s_fitting, configuration);
         return file.build(); }, unreadable},
    {"TwoConfigurations", [] {
         return singleImageWith([](HeifFileBuilder &file, quint32 id) {
             file.addProperty(id, hevcConfiguration(s_fitting));
             file.addProperty(id, hevcConfiguration(s_fitting));
             file.addProperty(id, ispeBox(64, 48));
         }); }, unreadable},
    {"NoSizeDeclared", [] {
         return singleImageWith([](HeifFileBuilder &file, quint32 id) { file.addProperty(id, hevcConfiguration(s_fitting)); }); }, unreadable},
    {"TwoSizesDeclared", [] {
         return singleImageWith([](HeifFileBuilder &file, quint32 id) {
             file.addProperty(id, hevcConfiguration(s_fitting));
             file.addProperty(id, ispeBox(64, 48));
             // The stream fits the first size, so a check that stopped at the first one would
             // answer fits.
             file.addProperty(id, ispeBox(12488, 65328));
         }); }, unreadable},
    {"SizeCutShort", [] {
         return singleImageWith([](HeifFileBuilder &file, quint32 id) {
             file.addProperty(id, hevcConfiguration(s_fitting));
             // An 'ispe' holds two 32-bit numbers, and these 4 bytes are enough for the width
             // alone.
             file.addProperty(id, isoFullBox("ispe", 0, 0, QByteArray(4, '\x40')));
         }); }, unreadable},
    {"PropertyBeyondTheContainer", [] {
         return singleImageWith([](HeifFileBuilder &file, quint32 id) {
             file.addProperty(id, hevcConfiguration(s_fitting));
             file.addProperty(id, ispeBox(64, 48));
             // Two properties have been added, so index 9 points at none of them.
             file.associate(id, 9);
         }); }, unreadable},
    {"PrimaryItemNotListed", [] {
         HeifFileBuilder file;
         addHevcImage(file, {64, 48}, s_fitting);
         file.setPrimary(7);
         return file.build(); }, unreadable},
    {"DataInAnotherFile", [] {
         HeifFileBuilder file;
         // The final 1 refers to a data source other than this file, whose bytes the check cannot
         // see.
         file.setLocation(addHevcImage(file, {64, 48}, s_fitting), {{0, 16}}, 1);
         return file.build(); }, unreadable},
    {"DataBuiltFromOtherItems", [] {
         HeifFileBuilder file;
         // The final 2 is the construction method in which extents are taken from other items and
         // not from the file.
         file.setLocation(addHevcImage(file, {64, 48}, s_fitting), {{0, 16}}, 0, 2);
         return file.build(); }, unreadable},
    {"ExtentsRepeatingTheWholeFile", [] {
         HeifFileBuilder file;
         // An extent with offset 0 and length 0 stands for the whole file, so a thousand of them
         // would join into a thousand copies of it. The check refuses such an item.
         file.setLocation(addHevcImage(file, {64, 48}, s_fitting), QList<HeifFileBuilder::Extent>(1000, {0, 0}));
         return file.build(); }, unreadable},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, HeifCodedSizeCheckTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<CheckCase> &param) {
                             // GoogleTest wants these names to be unique within the suite and made
                             // of letters, digits and underscores, so the name of a new case has
                             // to keep to that.
                             return std::string(param.param.name);
                         });

// --- What libheif itself writes passes ---------------------------------------------------------

struct EncodedCase
{
    const char *name;
    QSize size;
    bool alpha = false;
};

class HeifCodedSizeCheckEncodedTest : public ::testing::TestWithParam<EncodedCase>
{ };

TEST_P(HeifCodedSizeCheckEncodedTest, FilesOfTheEncoderFit)
{
    FixtureOptions options;
    options.heicAlpha = GetParam().alpha;
    QImage image = quadrantImage(GetParam().size.width(), GetParam().size.height());
    if (GetParam().alpha) {
        // The conversion comes first because the transparent pixel needs a format with an alpha
        // channel to keep it.
        image = image.convertToFormat(QImage::Format_ARGB32);
        image.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    }
    const QByteArray file = encodeHeic(image, options);
    ASSERT_FALSE(file.isEmpty());
    // Sizes such as 100 × 102 do not fill whole blocks and are padded by the encoder, so this also
    // holds the check to its allowance for padding. A stricter comparison would turn away ordinary
    // photos.
    EXPECT_EQ(HeifCodedSizeCheck::check(file, s_limits), Outcome::fits);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeifCodedSizeCheckEncodedTest,
                         ::testing::Values(EncodedCase{"SmallerThanABlock", {64, 48}}, EncodedCase{"Tiny", {8, 6}},
                                           EncodedCase{"NotAMultipleOfEight", {100, 102}},
                                           EncodedCase{"Wide", {642, 66}}, EncodedCase{"Photo", {640, 480}},
                                           EncodedCase{"WithAlpha", {96, 72}, true},
                                           EncodedCase{"SmallWithAlpha", {40, 30}, true}),
                         [](const ::testing::TestParamInfo<EncodedCase> &param) {
                             return std::string(param.param.name);
                         });

// --- The sequence parameter set ------------------------------------------------------------

struct ParameterSetCase
{
    const char *name;
    std::function<QByteArray()> unit;
    // An empty value means that parse has to refuse the unit.
    std::optional<std::array<qint64, 6>> expected; // coded width, height; crop left, right, top, bottom
};

class HevcSequenceParameterSetTest : public ::testing::TestWithParam<ParameterSetCase>
{ };

TEST_P(HevcSequenceParameterSetTest, ReadsTheCodedSizeAndItsWindowInLumaSamples)
{
    const std::optional<HevcSequenceParameterSet> sps = HevcSequenceParameterSet::parse(GetParam().unit());
    // Compares success first, so that below neither optional is read while empty.
    ASSERT_EQ(sps.has_value(), GetParam().expected.has_value());
    if (!sps)
        return;
    // The extra parentheses keep the commas of the array from being taken for separators of macro
    // arguments.
    EXPECT_EQ((std::array<qint64, 6>{sps->codedWidth, sps->codedHeight, sps->cropLeft, sps->cropRight, sps->cropTop,
                                     sps->cropBottom}),
              *GetParam().expected);
}

using Sizes = std::array<qint64, 6>;

// The same offsets 1, 2, 3, 4 are read under several chroma formats. 4:2:0 doubles them to 2, 4,
// 6, 8, 4:2:2 doubles the columns alone to 2, 4, 3, 4, and grey or separate planes leave them. As
// the four differ, exchanged sides would show too. The last unit is zero behind its header: a
// variable-length code tells its length by its leading zero bits, and here they run past what 32
// bits can hold.
INSTANTIATE_TEST_SUITE_P(
    Units, HevcSequenceParameterSetTest,
    ::testing::Values(
        ParameterSetCase{"NoWindow", [] { return sequenceParameterSet(coding(12488, 65328)); },
                         Sizes{12488, 65328, 0, 0, 0, 0}},
        ParameterSetCase{"Window420", [] { return sequenceParameterSet(windowed(coding(72, 56), 1, 2, 3, 4)); },
                         Sizes{72, 56, 2, 4, 6, 8}},
        ParameterSetCase{"Window422",
                         [] { return sequenceParameterSet(windowed(withChroma(coding(72, 56), 2), 1, 2, 3, 4)); },
                         Sizes{72, 56, 2, 4, 3, 4}},
        ParameterSetCase{"WindowGrey",
                         [] { return sequenceParameterSet(windowed(withChroma(coding(72, 56), 0), 1, 2, 3, 4)); },
                         Sizes{72, 56, 1, 2, 3, 4}},
        ParameterSetCase{"WindowSeparatePlanes",
                         [] { return sequenceParameterSet(windowed(withChroma(coding(72, 56), 3, true), 1, 2, 3, 4)); },
                         Sizes{72, 56, 1, 2, 3, 4}},
        ParameterSetCase{"SubLayers",
                         [] { return sequenceParameterSet(withSubLayers(coding(640, 480), 5, true, true)); },
                         Sizes{640, 480, 0, 0, 0, 0}},
        ParameterSetCase{"OfTheEncoder", [] { return encodeHevc(quadrantImage(128, 96)).sequenceParameterSet(); },
                         Sizes{128, 96, 0, 0, 0, 0}},
        ParameterSetCase{"OfTheEncoderRewritten",
                         [] {
                             // Takes the encoder's own set apart and writes it again, so fields
                             // other than the window keep realistic values. The picture has 104
                             // rows and is coded with 112.
                             SpsFields fields = sequenceParameterSetFields(
                                 encodeHevc(quadrantImage(128, 104)).sequenceParameterSet());
                             // Replaces the encoder's window: 8 chroma rows at the bottom are 16
                             // luma rows. That this would show 96 rows does not matter, as parse
                             // reports the window without judging it.
                             return sequenceParameterSet(windowed(fields, 0, 0, 0, 8));
                         },
                         Sizes{128, 112, 0, 0, 0, 16}},
        ParameterSetCase{"ChromaFormatOutOfRange", [] { return sequenceParameterSet(withChroma(s_fitting, 4)); },
                         std::nullopt},
        ParameterSetCase{"CutBeforeTheWindow", [] { return sequenceParameterSet(s_fitting).first(14); }, std::nullopt},
        ParameterSetCase{"PictureParameterSet", [] { return s_pps; }, std::nullopt},
        ParameterSetCase{"CodeOfMoreThan32Bits",
                         []() -> QByteArray { return QByteArray("\x42\x01", 2) + QByteArray(40, '\0'); },
                         std::nullopt}),
    [](const ::testing::TestParamInfo<ParameterSetCase> &param) { return std::string(param.param.name); });

} // namespace
