#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/doodle/QuickDraw.h"
#include "tools/doodle/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    try {
        doodle::DatasetDrawing drawing = doodle::ParseDrawing(line);
        // A drawing that parses is put on the canvas; huge or odd coordinates must not crash.
        if (drawing.strokes.size() < 64) {
            size_t points = 0;
            for (const auto& stroke : drawing.strokes) points += stroke.size();
            if (points < 512) (void)doodle::DatasetToCanvas(drawing);
        }
    } catch (const doodle::FormatError&) {
    }
    return 0;
}
