/* Links against every library scripts/windows/deps builds and uses each through the
 * backend the program picks on Windows; run under Wine by tests/windows/deps-smoke. */
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <cairo-win32.h>
#include <mpg123.h>
#include <pango/pangocairo.h>
#include <soxr.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void check(int ok, const char *what) {
  printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

static void check_sdl(void) {
  int has_windows_video = 0;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (strcmp(SDL_GetVideoDriver(i), "windows") == 0) has_windows_video = 1;
  check(has_windows_video, "SDL2 has the Win32 video driver");

  int has_wasapi = 0, has_disk = 0;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (strcmp(SDL_GetAudioDriver(i), "wasapi") == 0) has_wasapi = 1;
    if (strcmp(SDL_GetAudioDriver(i), "disk") == 0) has_disk = 1;
  }
  check(has_wasapi && has_disk, "SDL2 has the WASAPI and disk audio drivers");

  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", "NUL", 1);
  int audio = SDL_Init(SDL_INIT_AUDIO) == 0;
  check(audio && strcmp(SDL_GetCurrentAudioDriver(), "disk") == 0, "SDL2 starts its disk audio driver");
  SDL_Quit();
}

/* Draws text with pango's Win32 font backend onto a cairo Win32 surface and counts the
 * pixels it inked. */
static void check_text(void) {
  cairo_surface_t *surface = cairo_win32_surface_create_with_dib(CAIRO_FORMAT_RGB24, 240, 60);
  check(cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS, "cairo makes a Win32 DIB surface");
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  PangoFontMap *map = pango_cairo_font_map_get_default();
  check(pango_cairo_font_map_get_font_type(PANGO_CAIRO_FONT_MAP(map)) == CAIRO_FONT_TYPE_WIN32,
        "pango's font map uses Win32 fonts");

  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *font = pango_font_description_from_string("Tahoma 20");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "Velmora", -1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);

  cairo_surface_t *image = cairo_win32_surface_get_image(surface);
  const unsigned char *data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image), inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 240; ++x)
      if (data[y * stride + x * 4 + 1] < 128) ++inked;
  check(inked > 100, "pango and cairo ink the text");

  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

/* Decodes an MP3 file to the end. */
static void check_mp3(const char *path) {
  int error = mpg123_init();
  mpg123_handle *handle = mpg123_new(NULL, &error);
  check(handle != NULL, "mpg123 makes a decoder");
  if (!handle) return;
  long rate = 0;
  int channels = 0, encoding = 0;
  size_t total = 0, done = 0;
  unsigned char buffer[16384];
  if (mpg123_open(handle, path) == MPG123_OK && mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
    int status;
    while ((status = mpg123_read(handle, buffer, sizeof buffer, &done)) == MPG123_OK) total += done;
    total += done;
    check(status == MPG123_DONE && total > 0 && rate > 0, "mpg123 decodes the MP3 to its end");
  } else {
    check(0, "mpg123 opens the MP3");
  }
  mpg123_delete(handle);
}

/* Resamples one second of a 440 Hz tone from 44.1 kHz to 48 kHz. */
static void check_resampling(void) {
  static float in[44100], out[48100];
  for (int i = 0; i < 44100; ++i) in[i] = (float)sin(2 * M_PI * 440 * i / 44100.0);
  size_t used = 0, made = 0;
  soxr_error_t error = soxr_oneshot(44100, 48000, 1, in, 44100, &used, out, 48100, &made, NULL, NULL, NULL);
  check(error == NULL && made > 47900 && made <= 48000, "soxr resamples 44.1 kHz to 48 kHz");
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: deps_smoke FILE.mp3\n");
    return 2;
  }
  check_sdl();
  check_text();
  check_mp3(argv[1]);
  check_resampling();
  return failures == 0 ? 0 : 1;
}
