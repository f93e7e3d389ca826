// Pixels for tests: small PNG files made on the spot, and reading and counting the pixels
// of a drawn surface.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace velmora::test {

// A PNG file (8-bit RGBA) whose pixel (x, y) is colour(x, y) as 0xAARRGGBB, not premultiplied.
std::vector<std::uint8_t> MakePng(int width, int height,
                                  const std::function<std::uint32_t(int, int)>& colour);
// A PNG of one opaque colour 0xRRGGBB.
std::vector<std::uint8_t> SolidPng(int width, int height, std::uint32_t rgb);

// The pixel at (x, y) of an image surface as 0xRRGGBB (alpha dropped).
std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y);

// Counts the pixels inside the rectangle that differ from `rgb`.
int CountOtherThan(cairo_surface_t* surface, int left, int top, int width, int height,
                   std::uint32_t rgb);

// Counts the pixels where two same-sized surfaces differ.
int CountDifferences(cairo_surface_t* a, cairo_surface_t* b);

}  // namespace velmora::test
