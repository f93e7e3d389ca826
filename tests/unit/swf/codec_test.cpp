// Reader and writer both walk the one table of (structure, bytes).

#include <gtest/gtest.h>
#include <zlib.h>

#include "stage/swf/bits.h"
#include "stage/swf/movie.h"
#include "tests/support/codec_cases.h"

namespace velmora::swf {
namespace {

using test::CodecCase;
using test::CxformCase;

std::vector<uint8_t> Encode(const test::CodecValue& value) {
  if (auto* tag = std::get_if<Tag>(&value)) {
    std::vector<uint8_t> out;
    auto st = WriteTag(*tag, 8, out);
    EXPECT_TRUE(st.ok()) << st.error().message();
    return out;
  }
  if (auto* movie = std::get_if<Movie>(&value)) {
    auto out = WriteMovie(*movie);
    EXPECT_TRUE(out.ok()) << out.error().message();
    return out.ok() ? *out : std::vector<uint8_t>{};
  }
  BitWriter w;
  if (auto* r = std::get_if<Rect>(&value)) w.rect(*r);
  if (auto* m = std::get_if<Matrix>(&value)) w.matrix(*m);
  if (auto* c = std::get_if<CxformCase>(&value)) w.color_transform(c->value, c->with_alpha);
  return w.Take();
}

test::CodecValue Decode(const test::CodecValue& like, std::span<const uint8_t> bytes) {
  if (std::holds_alternative<Tag>(like)) {
    auto tag = ReadTag(bytes, 0, 8);
    EXPECT_TRUE(tag.ok()) << tag.error().message();
    if (!tag.ok()) return Tag{};
    EXPECT_EQ(tag->size, bytes.size()) << "tag size";
    return tag->tag;
  }
  if (std::holds_alternative<Movie>(like)) {
    auto movie = ReadMovie(bytes);
    EXPECT_TRUE(movie.ok()) << movie.error().message();
    return movie.ok() ? *movie : Movie{};
  }
  BitReader r(bytes);
  test::CodecValue out;
  if (std::holds_alternative<Rect>(like)) out = r.rect();
  if (std::holds_alternative<Matrix>(like)) out = r.matrix();
  if (auto* c = std::get_if<CxformCase>(&like))
    out = CxformCase{r.color_transform(c->with_alpha), c->with_alpha};
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.at_end()) << "bytes left over";
  return out;
}

class Codec : public testing::TestWithParam<CodecCase> {};

TEST_P(Codec, ReaderGivesTheStructure) {
  const auto& c = GetParam();
  EXPECT_TRUE(Decode(c.value, c.bytes) == c.value);
}

TEST_P(Codec, WriterGivesTheBytes) {
  const auto& c = GetParam();
  EXPECT_EQ(Encode(c.value), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Codec, testing::ValuesIn(test::CodecCases()),
                         [](const auto& param_info) { return param_info.param.name; });

const std::vector<uint8_t>& FwsBytes() {
  static const auto kBytes = [] {
    for (auto& c : test::CodecCases())
      if (c.name == "movie_fws") return c.bytes;
    return std::vector<uint8_t>{};
  }();
  return kBytes;
}

// A CWS file made by hand with a stored (uncompressed) deflate block, so the test does not
// depend on what our own compressor produces.
std::vector<uint8_t> StoredCws(const std::vector<uint8_t>& fws) {
  std::vector<uint8_t> body(fws.begin() + 8, fws.end());
  std::vector<uint8_t> file = {'C',    'W',    'S',  fws[3], fws[4], fws[5],
                               fws[6], fws[7], 0x78, 0x01,   0x01};
  auto n = static_cast<uint16_t>(body.size());
  file.push_back(static_cast<uint8_t>(n));
  file.push_back(static_cast<uint8_t>(n >> 8));
  file.push_back(static_cast<uint8_t>(~n));
  file.push_back(static_cast<uint8_t>(~n >> 8));
  file.insert(file.end(), body.begin(), body.end());
  uLong adler = adler32(1, body.data(), static_cast<uInt>(body.size()));
  for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(adler >> (8 * i)));
  return file;
}

TEST(Container, CompressedFileInflatesToTheExactBody) {
  auto cws = StoredCws(FwsBytes());
  auto inflated = InflateMovie(cws);
  ASSERT_TRUE(inflated.ok()) << inflated.error().message();
  EXPECT_EQ(*inflated, FwsBytes());
  auto movie = ReadMovie(cws);
  ASSERT_TRUE(movie.ok()) << movie.error().message();
  EXPECT_TRUE(movie->compressed);
  EXPECT_EQ(movie->frame_rect, test::kStage);
  EXPECT_EQ(movie->frame_rate, 12 << 8);
}

TEST(Container, WrittenCompressedFileReadsBack) {
  auto movie = ReadMovie(FwsBytes());
  ASSERT_TRUE(movie.ok());
  movie->compressed = true;
  auto cws = WriteMovie(*movie);
  ASSERT_TRUE(cws.ok());
  EXPECT_EQ((*cws)[0], 'C');
  EXPECT_EQ((*cws)[8], 0x78) << "zlib stream header";
  auto inflated = InflateMovie(*cws);
  ASSERT_TRUE(inflated.ok());
  EXPECT_EQ(*inflated, FwsBytes());
  auto again = ReadMovie(*cws);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(*again == *movie);
}

struct BadFile {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string what;  // part of the message
  std::size_t offset;
};

std::vector<BadFile> BadFiles() {
  auto fws = FwsBytes();
  std::vector<BadFile> cases;
  cases.push_back({"too_short", {'F', 'W', 'S'}, "shorter than a movie header", 0});
  cases.push_back({"bad_signature", {'X', 'W', 'S', 8, 30, 0, 0, 0}, "signature", 0});
  auto huge = StoredCws(fws);
  huge[4] = 0x01;
  huge[5] = 0x00;
  huge[6] = 0x00;
  huge[7] = 0x05;  // 80 MiB declared
  cases.push_back({"inflated_length_over_limit", huge, "exceeds the limit", 4});
  auto truncated = fws;
  truncated.resize(20);
  cases.push_back({"fws_shorter_than_declared", truncated, "declares 30", 20});
  auto short_cws = StoredCws(fws);
  short_cws[4] = 40;  // declares 10 bytes more than the stream holds
  cases.push_back({"cws_body_shorter_than_declared", short_cws, "ends after 30 of the 40", 0});
  auto corrupt = StoredCws(fws);
  corrupt[8] = 0x00;
  cases.push_back({"corrupt_zlib", corrupt, "corrupt", 0});
  auto long_tag = fws;
  long_tag[21] = 0x4F;  // background colour claims 15 bytes
  cases.push_back({"tag_longer_than_file", long_tag, "runs past the end", 21});
  return cases;
}

TEST(Container, MalformedFilesGiveErrorsSayingWhatAndWhere) {
  for (const auto& c : BadFiles()) {
    auto movie = ReadMovie(c.bytes);
    ASSERT_FALSE(movie.ok()) << c.name;
    EXPECT_NE(movie.error().what.find(c.what), std::string::npos)
        << c.name << ": " << movie.error().message();
    if (c.offset != 0) {
      EXPECT_EQ(movie.error().offset, c.offset) << c.name;
    }
  }
}

TEST(Tags, BodyFieldsCannotReadPastTheirTag) {
  // PlaceObject2 with a character flag but its body cut after the depth: the reader must
  // stop at the tag's end even though the next tag's bytes follow.
  std::vector<uint8_t> bytes = {0x83, 0x06, 0x02, 0x01, 0x00, 0x40, 0x00};
  auto tag = ReadTag(bytes, 100, 8);
  ASSERT_FALSE(tag.ok());
  EXPECT_NE(tag.error().what.find("unexpected end"), std::string::npos) << tag.error().message();
  EXPECT_EQ(tag.error().offset, 105u);
}

TEST(Tags, SpritesNestedBeyondTheLimitAreRefused) {
  std::vector<uint8_t> inner = {0x00, 0x00};
  for (int i = 0; i <= kMaxSpriteNesting; ++i) {
    std::vector<uint8_t> body = {1, 0, 1, 0};
    body.insert(body.end(), inner.begin(), inner.end());
    std::vector<uint8_t> tag = {0xFF, 0x09};
    for (int k = 0; k < 4; ++k) tag.push_back(static_cast<uint8_t>(body.size() >> (8 * k)));
    tag.insert(tag.end(), body.begin(), body.end());
    inner = tag;
  }
  auto tag = ReadTag(inner, 0, 8);
  ASSERT_FALSE(tag.ok());
  EXPECT_NE(tag.error().what.find("nested too deeply"), std::string::npos);
}

}  // namespace
}  // namespace velmora::swf

namespace velmora::swf {
namespace {

TEST(Tags, StringsHoldingNulAreRefusedByTheWriter) {
  // The terminator would cut them short and shift everything after them.
  std::vector<uint8_t> out;
  EXPECT_FALSE(WriteTag(Tag{FrameLabel{std::string("a\0b", 3), false}}, 8, out).ok());
  auto actions = WriteActions({Action{ActionCode::kPush, PushOp{{std::string("a\0b", 3)}}}}, false);
  ASSERT_FALSE(actions.ok());
  EXPECT_NE(actions.error().what.find("NUL"), std::string::npos);
}

// Readers disagree on what follows the glyph count of a font without glyphs (some stop
// there), so we read a layout there but never write one.
TEST(Tags, FontWithoutGlyphsKeepsNoLayout) {
  std::vector<uint8_t> bytes = {0x12, 0x0C, 0x16, 0x00, 0x84, 0x00, 0x01, 0x53, 0x00, 0x00,
                                0x02, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  auto tag = ReadTag(bytes, 0, 8);
  ASSERT_TRUE(tag.ok()) << tag.error().message();
  const auto* font = tag->tag.Get<DefineFont2>();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->layout.has_value());
  EXPECT_EQ(font->layout->ascent, 1024);
  EXPECT_EQ(font->layout->descent, 256);
  std::vector<uint8_t> out;
  auto st = WriteTag(tag->tag, 8, out);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().what.find("without glyphs"), std::string::npos);
}

TEST(Tags, ButtonRecordInNoStateIsRefusedByTheWriter) {
  // Its flags byte would be 0, which ends the record list: the record would vanish.
  DefineButton2 b;
  b.records = {ButtonRecord{}};
  std::vector<uint8_t> out;
  auto st = WriteTag(Tag{b}, 8, out);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().what.find("at least one state"), std::string::npos);
}

}  // namespace
}  // namespace velmora::swf
