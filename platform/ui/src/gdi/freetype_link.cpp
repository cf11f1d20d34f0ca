/*
 * Binds the FreeType functions the font engine uses to their symbols in the shared library at run
 * time, filling one table of pointers through which the font code makes its FreeType calls.
 */
#include "freetype_link.h"

#include "../library_link.h"

namespace zwin::ui {

const FreeTypeCalls* freetype() {
  return bind_once<FreeTypeCalls>("libfreetype.so.6", [](LibraryLink& link, FreeTypeCalls& c) {
    link.bind(c.init_freetype, "FT_Init_FreeType");
    link.bind(c.new_face, "FT_New_Face");
    link.bind(c.done_face, "FT_Done_Face");
    link.bind(c.get_sfnt_table, "FT_Get_Sfnt_Table");
    link.bind(c.set_pixel_sizes, "FT_Set_Pixel_Sizes");
    link.bind(c.set_transform, "FT_Set_Transform");
    link.bind(c.get_char_index, "FT_Get_Char_Index");
    link.bind(c.get_advance, "FT_Get_Advance");
    link.bind(c.load_glyph, "FT_Load_Glyph");
  });
}

}  // namespace zwin::ui
