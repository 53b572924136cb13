/*
 * Loads four font files into memory and hands out sized faces and glyph bitmaps, both made on
 * first request and kept until the library is destroyed. The constructor opens one probe face per
 * file, which has_glyph() asks; face() opens further FreeType faces over the same bytes, and
 * glyph() renders from such a face and caches by its id. Returned references stay valid while the
 * library lives, because the maps never erase and do not move their elements. The caches change
 * without a lock, so calls from several threads must not overlap.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/resources.h"
#include "engine/text/rich_text.h"

namespace engine::text {
namespace {
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontError("cannot open font: " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Arabic regular and bold are 0 and 1, Latin regular and bold 2 and 3. The paths array in the
// constructor must keep this order.
int slot(Script s, bool bold) { return (s == Script::Latin ? 2 : 0) + (bold ? 1 : 0); }
}  // namespace

FontFiles FontFiles::in_directory(const std::string& dir) {
  return {dir + "/NotoSansArabic-Regular.ttf", dir + "/NotoSansArabic-Bold.ttf", dir + "/NotoSans-Regular.ttf",
          dir + "/NotoSans-Bold.ttf"};
}

// Only the regular Arabic file is looked up; the other three are expected in the same folder. The
// fallback folder is not checked here, so a missing file shows up as a FontError from the
// constructor.
FontFiles FontFiles::bundled() {
  // Wherever the resource folders hold them: the build's generated folder, or the phone's assets.
  if (auto file = Resources::instance().locate("Fonts/NotoSansArabic-Regular.ttf", {""}))
    return in_directory(file->parent_path().string());
  return in_directory(std::string(TRAMZO_GENERATED_RESOURCE_DIR) + "/Fonts");
}

FontLibrary::FontLibrary(const FontFiles& files) {
  if (FT_Init_FreeType(&library_)) throw FontError("FreeType did not start");
  const std::string* paths[4] = {&files.arabic_regular, &files.arabic_bold, &files.latin_regular, &files.latin_bold};
  try {
    for (int i = 0; i < 4; ++i) {
      files_[i].bytes = read_file(*paths[i]);
      // FreeType reads from this memory without copying it, so bytes must not change or move while
      // a face made from it is open.
      if (FT_New_Memory_Face(library_, files_[i].bytes.data(), static_cast<FT_Long>(files_[i].bytes.size()), 0,
                             &files_[i].probe))
        throw FontError("not a usable font: " + *paths[i]);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the faces opened so far and the
    // library are released here.
    for (auto& f : files_)
      if (f.probe) FT_Done_Face(f.probe);
    FT_Done_FreeType(library_);
    throw;
  }
}

FontLibrary::~FontLibrary() {
  // The order matters: each shaper gives up its hold on its face first, then the faces close, and
  // the FreeType library goes last.
  for (auto& [key, f] : faces_) {
    hb_font_destroy(f->shaper);
    FT_Done_Face(f->face);
  }
  for (auto& f : files_)
    if (f.probe) FT_Done_Face(f.probe);
  FT_Done_FreeType(library_);
}

FontLibrary::File& FontLibrary::file(Script script, bool bold) { return files_[slot(script, bold)]; }

// The regular file answers for the bold one too.
bool FontLibrary::has_glyph(Script script, char32_t c) { return FT_Get_Char_Index(file(script, false).probe, c) != 0; }

const SizedFace& FontLibrary::face(Script script, bool bold, float pixel_size) {
  // Sizes a face can be made at: anything else (NaN, huge) falls to the nearest bound.
  const float size = std::isfinite(pixel_size) ? std::clamp(pixel_size, 1.f, kMaxTextSize) : 1.f;
  // 17.3 becomes 69 quarters, which is 17.25 pixels. The rounded count is also the low half of the
  // cache key, so near sizes share one face.
  uint32_t quarter = static_cast<uint32_t>(std::lround(size * 4));
  uint64_t key = (static_cast<uint64_t>(slot(script, bold)) << 32) | quarter;
  auto it = faces_.find(key);
  if (it != faces_.end()) return *it->second;
  File& f = file(script, bold);
  auto sized = std::make_unique<SizedFace>();
  if (FT_New_Memory_Face(library_, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0, &sized->face))
    throw FontError("font face could not be opened");
  // FreeType takes 64ths of a point, and at 72 dpi a point is a pixel: 69 quarters times 16 is
  // 1104, or 17.25 pixels.
  FT_Set_Char_Size(sized->face, 0, static_cast<FT_F26Dot6>(quarter * 16), 72, 72);
  sized->id = next_face_id_++;
  sized->pixel_size = quarter / 4.f;
  sized->ascent = sized->face->size->metrics.ascender / 64.f;
  sized->descent = -sized->face->size->metrics.descender / 64.f;
  // Made after the size is set, because the HarfBuzz font takes its scale from the face at
  // creation. It holds its own reference to the face.
  sized->shaper = hb_ft_font_create_referenced(sized->face);
  return *faces_.emplace(key, std::move(sized)).first->second;
}

// A glyph that fails to load or render is cached as an empty bitmap with zero advance, so it is
// not tried again.
const GlyphBitmap& FontLibrary::glyph(const SizedFace& face, uint32_t glyph_index) {
  uint64_t key = (static_cast<uint64_t>(face.id) << 32) | glyph_index;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  GlyphBitmap g;
  if (FT_Load_Glyph(face.face, glyph_index, FT_LOAD_TARGET_LIGHT) == 0 &&
      FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& bm = face.face->glyph->bitmap;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = face.face->glyph->bitmap_left;
    g.top = face.face->glyph->bitmap_top;
    g.advance = face.face->glyph->advance.x / 64.f;
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    // FreeType rows may be padded, so the source steps by pitch while coverage is packed at width
    // bytes per row.
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) g.coverage[static_cast<size_t>(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
  }
  return glyphs_.emplace(key, std::move(g)).first->second;
}

}  // namespace engine::text
