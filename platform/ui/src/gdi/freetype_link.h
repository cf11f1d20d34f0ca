#pragma once
// FreeType, loaded with the first font a program draws with: a program that
// never draws text does not map it, nor what it pulls in (PNG, zlib,
// Brotli), at start-up.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

namespace zwin::ui {

// The FreeType entry points the font engine calls.
struct FreeTypeCalls {
  decltype(&FT_Init_FreeType) init_freetype;
  decltype(&FT_New_Face) new_face;
  decltype(&FT_Done_Face) done_face;
  decltype(&FT_Get_Sfnt_Table) get_sfnt_table;
  decltype(&FT_Set_Pixel_Sizes) set_pixel_sizes;
  decltype(&FT_Set_Transform) set_transform;
  decltype(&FT_Get_Char_Index) get_char_index;
  decltype(&FT_Get_Advance) get_advance;
  decltype(&FT_Load_Glyph) load_glyph;
};

// The library's entry points, loaded on the first call and kept for the
// process's life; null when it cannot be loaded (no fonts then).
const FreeTypeCalls* freetype();

}  // namespace zwin::ui
