// Checks the committed pictures as files: the formats the window loads them in, the opacity
// each one's place on screen needs, and that the menu button is the panel's own pixels.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct PngFile {
  bool read = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<std::uint8_t> pixels;  // as stored: with no transformations asked for
  std::vector<png_bytep> rows;

  std::size_t RowBytes() const { return pixels.size() / height; }
  // Only meaningful for 8-bit RGBA, which every picture must be.
  const std::uint8_t* At(png_uint_32 x, png_uint_32 y) const {
    return pixels.data() + y * RowBytes() + x * 4;
  }
};

// libpng reports errors by longjmp; everything with a destructor lives in `out`.
void ReadInto(std::FILE* file, PngFile& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.read = false;
    return;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.color_type, &interlace,
               nullptr, nullptr);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.resize(row_bytes * out.height);
  out.rows.resize(out.height);
  for (png_uint_32 y = 0; y < out.height; ++y) out.rows[y] = out.pixels.data() + y * row_bytes;
  png_read_image(png, out.rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.read = true;
}

PngFile Load(const std::string& name) {
  PngFile png;
  const std::string path = std::string(VELMORA_PICTURES_DIR) + "/" + name;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    ReadInto(file, png);
    std::fclose(file);
  }
  return png;
}

enum class Opacity {
  kOpaque,                   // covers what lies behind it completely
  kClearCornersSolidMiddle,  // an icon: shape on a transparent background
};

struct PictureCase {
  const char* file;
  png_uint_32 width;
  png_uint_32 height;
  Opacity opacity;
};

constexpr PictureCase kPictures[] = {
    {"panel.png", 242, 312, Opacity::kOpaque},
    {"menu_button.png", 99, 27, Opacity::kOpaque},
    {"contact_normal.png", 77, 22, Opacity::kOpaque},
    {"contact_hover.png", 77, 22, Opacity::kOpaque},
    {"icon.png", 128, 128, Opacity::kClearCornersSolidMiddle},
    // For a window drawn at scale 2: each twice the size of its own at scale 1.
    {"panel@2x.png", 484, 624, Opacity::kOpaque},
    {"menu_button@2x.png", 198, 54, Opacity::kOpaque},
    {"contact_normal@2x.png", 154, 44, Opacity::kOpaque},
    {"contact_hover@2x.png", 154, 44, Opacity::kOpaque},
    {"icon@2x.png", 256, 256, Opacity::kClearCornersSolidMiddle},
    // The desktop's icon theme at its other sizes.
    {"icons/16x16.png", 16, 16, Opacity::kClearCornersSolidMiddle},
    {"icons/24x24.png", 24, 24, Opacity::kClearCornersSolidMiddle},
    {"icons/32x32.png", 32, 32, Opacity::kClearCornersSolidMiddle},
    {"icons/48x48.png", 48, 48, Opacity::kClearCornersSolidMiddle},
    {"icons/64x64.png", 64, 64, Opacity::kClearCornersSolidMiddle},
    {"icons/256x256.png", 256, 256, Opacity::kClearCornersSolidMiddle},
    {"icons/512x512.png", 512, 512, Opacity::kClearCornersSolidMiddle},
};

void PrintTo(const PictureCase& picture, std::ostream* os) { *os << picture.file; }

class PictureFile : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, HasTheSizeAndFormatTheWindowLoads) {
  const PictureCase& want = GetParam();
  const PngFile png = Load(want.file);
  ASSERT_TRUE(png.read) << want.file << " is missing or not a readable PNG";
  EXPECT_EQ(png.width, want.width);
  EXPECT_EQ(png.height, want.height);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGBA);
}

TEST_P(PictureFile, IsOpaqueWhereItMustCover) {
  const PictureCase& want = GetParam();
  const PngFile png = Load(want.file);
  ASSERT_TRUE(png.read && png.bit_depth == 8 && png.color_type == PNG_COLOR_TYPE_RGBA);

  if (want.opacity == Opacity::kOpaque) {
    int clear = 0;
    for (png_uint_32 y = 0; y < png.height; ++y) {
      for (png_uint_32 x = 0; x < png.width; ++x) {
        if (png.At(x, y)[3] != 255) {
          if (clear++ == 0) ADD_FAILURE() << "first pixel not opaque: (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(clear, 0) << "pixels not opaque in " << want.file;
    return;
  }

  // An icon: the window manager shows its corners over the title bar, so they must be clear,
  // and the piano in the middle must be solid even when scaled down to 16 pixels.
  const png_uint_32 last_x = png.width - 1;
  const png_uint_32 last_y = png.height - 1;
  for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{last_x, 0u}, std::pair{0u, last_y},
                             std::pair{last_x, last_y}}) {
    EXPECT_EQ(png.At(x, y)[3], 0) << "corner (" << x << ", " << y << ") is not transparent";
  }
  for (png_uint_32 y = png.height * 3 / 8; y < png.height * 5 / 8; ++y) {
    for (png_uint_32 x = png.width * 3 / 8; x < png.width * 5 / 8; ++x) {
      ASSERT_EQ(png.At(x, y)[3], 255) << "middle pixel (" << x << ", " << y << ") is not opaque";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureFile, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& param_info) {
                           std::string name = param_info.param.file;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) {
                             if (c == '/' || c == '@') c = '_';
                           }
                           return name;
                         });

void ExpectCutFromPanel(const PngFile& panel, const PngFile& button, png_uint_32 scale) {
  const png_uint_32 left = 11 * scale;
  const png_uint_32 top = 5 * scale;
  ASSERT_TRUE(panel.read && button.read);
  ASSERT_EQ(panel.color_type, PNG_COLOR_TYPE_RGBA);
  ASSERT_EQ(button.color_type, PNG_COLOR_TYPE_RGBA);
  ASSERT_EQ(panel.bit_depth, 8);
  ASSERT_EQ(button.bit_depth, 8);
  ASSERT_EQ(button.width, 99u * scale);
  ASSERT_EQ(button.height, 27u * scale);
  ASSERT_GE(panel.width, left + button.width);
  ASSERT_GE(panel.height, top + button.height);
  for (png_uint_32 y = 0; y < button.height; ++y) {
    for (png_uint_32 x = 0; x < button.width; ++x) {
      const std::uint8_t* b = button.At(x, y);
      const std::uint8_t* p = panel.At(left + x, top + y);
      ASSERT_TRUE(b[0] == p[0] && b[1] == p[1] && b[2] == p[2] && b[3] == p[3])
          << "button pixel (" << x << ", " << y << ") differs from panel pixel (" << left + x
          << ", " << top + y << ")";
    }
  }
}

// The menu button sits on the panel at (11, 5), at scale 2 at (22, 10); any difference shows
// as a seam in the scroll.
TEST(MenuButtonPicture, IsThePanelsOwnPixelsAtItsPlace) {
  for (const png_uint_32 scale : {1u, 2u}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const std::string suffix = scale == 1 ? ".png" : "@2x.png";
    ExpectCutFromPanel(Load("panel" + suffix), Load("menu_button" + suffix), scale);
  }
}

}  // namespace
