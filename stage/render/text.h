#pragma once
// Text drawing: glyph outlines of embedded fonts, and edit texts in a device font.

#include <cairo.h>

#include "stage/render/prepared_art.h"

namespace velmora::render {

// Appends the run's glyph outlines, in the text's own space, to the current path.
void AppendGlyphRun(cairo_t* cr, const TextRun& run);

// Draws an edit text's current text inside its box (user space: the text's own twips).
void DrawEditText(cairo_t* cr, const EditTextArt& text, const swf::ColorTransform& color, bool mask,
                  const Look& look);

// The text an edit text shows: HTML markup reduced to its characters, line breaks as '\n'.
std::string PlainText(const std::string& text, bool html);

}  // namespace velmora::render
