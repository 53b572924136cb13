#pragma once
// Font files, sized faces and the glyph bitmap cache. Persian script comes from Noto Sans Arabic,
// Latin letters and ASCII digits from Noto Sans; each in regular and bold.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace engine::text {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Script : uint8_t { Arabic, Latin };

// One font file at one pixel size. The FT_Face is what the shaper works on.
struct SizedFace {
  FT_FaceRec_* face = nullptr;
  hb_font_t* shaper = nullptr;  // the HarfBuzz font over `face`, kept so its tables are read once
  int id = 0;                   // unique per SizedFace, keys the glyph cache
  float pixel_size = 0;
  float ascent = 0, descent = 0;  // pixels, both positive
};

struct GlyphBitmap {
  int width = 0, height = 0, left = 0, top = 0;  // top: rows above the baseline
  float advance = 0;                             // pixels, unshaped
  std::vector<uint8_t> coverage;
};

struct FontFiles {
  std::string arabic_regular, arabic_bold, latin_regular, latin_bold;
  // The fonts copied next to the generated resources at build time, found in the resource folders.
  static FontFiles bundled();
  static FontFiles in_directory(const std::string& dir);
};

class FontLibrary {
 public:
  explicit FontLibrary(const FontFiles& files = FontFiles::bundled());
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Sizes are rounded to a quarter pixel so that auto-fitting does not create a face per try.
  const SizedFace& face(Script script, bool bold, float pixel_size);
  bool has_glyph(Script script, char32_t c);
  const GlyphBitmap& glyph(const SizedFace& face, uint32_t glyph_index);
  size_t cached_glyph_count() const { return glyphs_.size(); }

 private:
  struct File {
    std::vector<uint8_t> bytes;
    FT_FaceRec_* probe = nullptr;  // unsized face used for coverage questions
  };
  File& file(Script script, bool bold);

  FT_LibraryRec_* library_ = nullptr;
  File files_[4];
  std::unordered_map<uint64_t, std::unique_ptr<SizedFace>> faces_;
  std::unordered_map<uint64_t, GlyphBitmap> glyphs_;
  int next_face_id_ = 1;
};

}  // namespace engine::text
