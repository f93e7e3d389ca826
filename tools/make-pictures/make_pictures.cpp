// make-pictures: renders the window's pictures from their SVG sources into PNG files.
//
//   make-pictures SOURCE_DIR OUTPUT_DIR
//
// Every picture is rendered from its drawing with librsvg at the picture's size (the drawing's
// own, or another at the same aspect: the icon's sizes for the desktop), checked (size,
// opacity) and written as 8-bit RGBA PNG with no time stamp or text chunks, so the same
// sources, fonts and libraries give the same bytes. Pictures cut out of another one (the menu
// button out of the panel) are copied pixel for pixel, never rendered twice.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Opacity {
  kOpaque,    // every pixel must come out fully opaque
  kAnyAlpha,  // transparency is part of the drawing (the icon)
};

// Each drawing's own size in pixels: a source of another size is a mistake, not a scale.
struct Drawing {
  const char* source;  // SVG file in SOURCE_DIR
  int width;
  int height;
};

constexpr Drawing kDrawings[] = {
    {"panel.svg", 242, 312},
    {"contact.svg", 77, 22},
    {"icon.svg", 128, 128},
};

struct Rendered {
  const char* source;      // a drawing of kDrawings
  const char* stylesheet;  // optional CSS in SOURCE_DIR applied over the SVG's own styles
  const char* output;      // in OUTPUT_DIR; a folder in the name is made
  int width;               // the picture's size: the drawing's own, or scaled to it
  int height;
  Opacity opacity;
};

constexpr Rendered kRendered[] = {
    {"panel.svg", nullptr, "panel.png", 242, 312, Opacity::kOpaque},
    {"contact.svg", nullptr, "contact_normal.png", 77, 22, Opacity::kOpaque},
    {"contact.svg", "contact_hover.css", "contact_hover.png", 77, 22, Opacity::kOpaque},
    {"icon.svg", nullptr, "icon.png", 128, 128, Opacity::kAnyAlpha},
    // The window's pictures for a window drawn at scale 2 (NAME@2x.png): the same drawings
    // from their vectors at twice the size.
    {"panel.svg", nullptr, "panel@2x.png", 484, 624, Opacity::kOpaque},
    {"contact.svg", nullptr, "contact_normal@2x.png", 154, 44, Opacity::kOpaque},
    {"contact.svg", "contact_hover.css", "contact_hover@2x.png", 154, 44, Opacity::kOpaque},
    {"icon.svg", nullptr, "icon@2x.png", 256, 256, Opacity::kAnyAlpha},
    // The desktop's icon theme, at the sizes it looks up (128 is icon.png itself).
    {"icon.svg", nullptr, "icons/16x16.png", 16, 16, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/24x24.png", 24, 24, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/32x32.png", 32, 32, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/48x48.png", 48, 48, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/64x64.png", 64, 64, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/256x256.png", 256, 256, Opacity::kAnyAlpha},
    {"icon.svg", nullptr, "icons/512x512.png", 512, 512, Opacity::kAnyAlpha},
};

struct Cropped {
  const char* from;  // output of kRendered
  const char* output;
  int left;
  int top;
  int width;
  int height;
};

// The menu button lies over the panel's title slip and must look exactly like it.
constexpr Cropped kCropped[] = {
    {"panel.png", "menu_button.png", 11, 5, 99, 27},
    {"panel@2x.png", "menu_button@2x.png", 22, 10, 198, 54},
};

// Faces the sources name. A missing one would silently fall back to another face.
constexpr const char* kFaces[][2] = {
    {"Noto Serif CJK SC", "fonts-noto-cjk"},
    {"Noto Sans CJK SC", "fonts-noto-cjk"},
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // straight (not premultiplied) alpha, rows top to bottom
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RequireFaces() {
  for (const auto& [family, package] : kFaces) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* found = nullptr;
    const bool ok = match != nullptr &&
                    FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                    std::string(reinterpret_cast<const char*>(found)) == family;
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (!ok) {
      throw std::runtime_error(std::string("font '") + family +
                               "' is not installed (Debian package " + package + ")");
    }
  }
}

std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((channel * 255 + alpha / 2) / alpha);
}

const Drawing& DrawingOf(const Rendered& picture) {
  for (const Drawing& drawing : kDrawings) {
    if (std::string_view(drawing.source) != picture.source) continue;
    // A scaled drawing keeps its shape: librsvg would centre a drawing of another aspect.
    if (picture.width * drawing.height != picture.height * drawing.width) {
      throw std::runtime_error(std::string(picture.output) + ": not the shape of " +
                               drawing.source);
    }
    return drawing;
  }
  throw std::runtime_error(std::string(picture.output) + ": no drawing " + picture.source);
}

Image Render(const std::string& source_dir, const Rendered& picture) {
  const std::string path = source_dir + "/" + picture.source;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
  if (handle == nullptr) {
    std::string message = path + ": " + (error != nullptr ? error->message : "cannot load");
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error(message);
  }
  if (picture.stylesheet != nullptr) {
    const std::string css = ReadText(source_dir + "/" + picture.stylesheet);
    if (!rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(css.data()), css.size(),
                                    &error)) {
      std::string message = std::string(picture.stylesheet) + ": " + error->message;
      g_error_free(error);
      g_object_unref(handle);
      throw std::runtime_error(message);
    }
  }
  const Drawing& drawing = DrawingOf(picture);
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) ||
      width != drawing.width || height != drawing.height) {
    g_object_unref(handle);
    std::ostringstream message;
    message << path << ": the drawing must be " << drawing.width << " x " << drawing.height
            << " pixels, it is " << width << " x " << height;
    throw std::runtime_error(message.str());
  }

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  // The document fills the viewport: the drawing at the picture's size, from its vectors.
  const RsvgRectangle viewport{0, 0, static_cast<double>(picture.width),
                               static_cast<double>(picture.height)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    std::string message = path + ": " + error->message;
    g_error_free(error);
    cairo_surface_destroy(surface);
    throw std::runtime_error(message);
  }
  cairo_surface_flush(surface);

  Image image;
  image.width = picture.width;
  image.height = picture.height;
  image.rgba.resize(static_cast<std::size_t>(picture.width) *
                    static_cast<std::size_t>(picture.height) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  std::size_t out = 0;
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    // Cairo keeps each pixel as one native-endian 32-bit word, alpha in the top byte.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t a = pixel >> 24;
      if (a == 0) {
        out += 4;  // already zeroed
        continue;
      }
      image.rgba[out++] = Unpremultiply((pixel >> 16) & 0xFF, a);
      image.rgba[out++] = Unpremultiply((pixel >> 8) & 0xFF, a);
      image.rgba[out++] = Unpremultiply(pixel & 0xFF, a);
      image.rgba[out++] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);

  if (picture.opacity == Opacity::kOpaque) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
      if (image.rgba[i] != 255) {
        const std::size_t pixel = i / 4;
        std::ostringstream message;
        message << path << ": pixel (" << pixel % static_cast<std::size_t>(image.width) << ", "
                << pixel / static_cast<std::size_t>(image.width)
                << ") is not opaque; this picture must cover every pixel";
        throw std::runtime_error(message.str());
      }
    }
  }
  return image;
}

Image Crop(const Image& from, const Cropped& crop) {
  if (crop.left < 0 || crop.top < 0 || crop.left + crop.width > from.width ||
      crop.top + crop.height > from.height) {
    throw std::runtime_error(std::string(crop.output) + ": the cut lies outside " + crop.from);
  }
  Image image;
  image.width = crop.width;
  image.height = crop.height;
  const auto row_bytes = static_cast<std::size_t>(crop.width) * 4;
  for (int y = 0; y < crop.height; ++y) {
    const auto start =
        (static_cast<std::size_t>(crop.top + y) * static_cast<std::size_t>(from.width) +
         static_cast<std::size_t>(crop.left)) *
        4;
    image.rgba.insert(image.rgba.end(), from.rgba.begin() + static_cast<std::ptrdiff_t>(start),
                      from.rgba.begin() + static_cast<std::ptrdiff_t>(start + row_bytes));
  }
  return image;
}

// libpng reports errors by longjmp; everything with a destructor lives outside this frame.
bool WritePngFile(std::FILE* file, const Image& image, std::vector<png_const_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void WritePng(const std::string& path, const Image& image) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::vector<png_const_bytep> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(image.rgba.data() +
                   static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  const bool written = WritePngFile(file, image, rows);
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-pictures SOURCE_DIR OUTPUT_DIR\n");
    return 2;
  }
  const std::string source_dir = argv[1];
  const std::string output_dir = argv[2];
  // Our own font configuration, so that a user's hinting or substitution rules cannot change
  // a single pixel. It must be in place before fontconfig first starts.
  setenv("FONTCONFIG_FILE", MAKE_PICTURES_FONTS_CONF, 1);
  try {
    RequireFaces();
    std::map<std::string, Image> made;
    for (const Rendered& picture : kRendered) {
      made[picture.output] = Render(source_dir, picture);
      WritePng(output_dir + "/" + picture.output, made[picture.output]);
      std::printf("%s\n", picture.output);
    }
    for (const Cropped& crop : kCropped) {
      WritePng(output_dir + "/" + crop.output, Crop(made.at(crop.from), crop));
      std::printf("%s (cut from %s at %d, %d)\n", crop.output, crop.from, crop.left, crop.top);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
