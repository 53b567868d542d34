// The drawing libraries (Cairo, fontconfig, FreeType), loaded when something
// first draws text with them, renders a cell font or writes a PNG file: a
// run that draws nothing (a headless run without a picture of the screen)
// neither maps nor initialises them.  Each accessor loads its library on
// first use and gives null when it cannot be loaded or lacks a function;
// callers then draw nothing (as with a missing font file).
#pragma once
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace kor::win {

// clang-format off
#define KOR_CAIRO_FUNCTIONS(X) \
  X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) X(cairo_create) \
  X(cairo_destroy) X(cairo_surface_destroy) X(cairo_surface_flush) X(cairo_surface_mark_dirty) \
  X(cairo_surface_write_to_png) X(cairo_set_font_face) X(cairo_set_font_size) X(cairo_font_extents) \
  X(cairo_text_extents) X(cairo_show_text) X(cairo_set_source_rgb) X(cairo_rectangle) \
  X(cairo_move_to) X(cairo_clip) X(cairo_font_face_destroy) X(cairo_ft_font_face_create_for_pattern) \
  X(cairo_surface_status)

#define KOR_FONTCONFIG_FUNCTIONS(X) \
  X(FcInit) X(FcNameParse) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) \
  X(FcPatternDestroy) X(FcPatternGetString)

#define KOR_FREETYPE_FUNCTIONS(X) \
  X(FT_Init_FreeType) X(FT_Done_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Set_Pixel_Sizes) \
  X(FT_Load_Char) X(FT_Get_Char_Index)
// clang-format on

#define KOR_GRAPHICS_MEMBER(name) decltype(&::name) name = nullptr;

struct CairoFunctions {
  KOR_CAIRO_FUNCTIONS(KOR_GRAPHICS_MEMBER)
};
struct FontconfigFunctions {
  KOR_FONTCONFIG_FUNCTIONS(KOR_GRAPHICS_MEMBER)
};
struct FreeTypeFunctions {
  KOR_FREETYPE_FUNCTIONS(KOR_GRAPHICS_MEMBER)
};

#undef KOR_GRAPHICS_MEMBER

const CairoFunctions* cairo_library();
const FontconfigFunctions* fontconfig_library();
const FreeTypeFunctions* freetype_library();

}  // namespace kor::win
