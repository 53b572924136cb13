#pragma once
// Quick Draw simplified-ndjson stroke files: one JSON object per line, one file per class.
// Each drawing is a list of strokes [[x0, x1, ...], [y0, y1, ...]] with whole numbers 0-255,
// origin top-left, y downwards.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace doodle {

struct DatasetPoint {
    float x = 0, y = 0;
};
using DatasetStroke = std::vector<DatasetPoint>;

struct DatasetDrawing {
    std::string keyId;
    std::vector<DatasetStroke> strokes;
};

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one line; throws FormatError naming what is wrong. A drawing in the raw format (canvas
// pixels, strokes [xs, ys, times]) is moved and scaled into the simplified frame.
DatasetDrawing ParseDrawing(std::string_view line);

// The classes of a data folder: its *.ndjson file names without the extension, sorted by byte
// value (this order is the class and label order).
std::vector<std::string> ListClasses(const std::string& dataDir);

// Calls `onDrawing(index, drawing)` for every line of a class file (index = 0-based line), and
// `onError(index, message)` for a line that cannot be read; the indices of later lines stay
// those of their lines. Throws FormatError when the file cannot be opened.
void ReadClassFile(const std::string& path, const std::function<void(uint32_t, DatasetDrawing&&)>& onDrawing,
                   const std::function<void(uint32_t, const std::string&)>& onError);

// FNV-1a, 32 bits, of a text.
uint32_t Fnv1a32(std::string_view text);

enum class Split { Train, Holdout, All };

// The fixed hold-out: a drawing whose key_id hashes to 0 modulo 10.
inline bool IsHoldout(std::string_view keyId) { return Fnv1a32(keyId) % 10 == 0; }
bool InSplit(std::string_view keyId, Split split);
Split ParseSplit(std::string_view text);  // "train", "holdout" or "all"; throws std::invalid_argument

}  // namespace doodle
