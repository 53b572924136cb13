/*
 * Turns text lines into DatasetDrawing values and decides which of them belong to a split.
 * ReadClassFile hands each line to ParseDrawing, which checks the shape of the JSON step by step
 * and throws FormatError at the first mismatch; ReadClassFile turns that into an onError call and
 * goes on with the next line. ListClasses and InSplit work from file names and key ids alone, so
 * labels and splits do not depend on directory order or on the order in which drawings are read.
 */
#include "tools/doodle/QuickDraw.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace doodle {

namespace {

constexpr std::string_view kExtension = ".ndjson";

std::vector<float> Coordinates(const nlohmann::json& values, size_t stroke, const char* axis) {
    if (!values.is_array()) throw FormatError("stroke " + std::to_string(stroke) + ": " + axis + " is not a list");
    std::vector<float> out;
    out.reserve(values.size());
    for (const auto& value : values) {
        if (!value.is_number()) throw FormatError("stroke " + std::to_string(stroke) + ": " + axis + " holds a non-number");
        out.push_back(value.get<float>());
    }
    return out;
}

// A raw drawing (canvas pixels, strokes [xs, ys, times]) brought into the simplified frame:
// top-left at 0, the longer side 255, as Google's simplification places it.
void ToSimplifiedFrame(DatasetDrawing& drawing) {
    // The box starts inside out, so the first point sets both ends; if it is still inside out
    // after the loop, there was no point.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& stroke : drawing.strokes)
        for (const auto& p : stroke) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    if (!(maxX >= minX)) return;  // no points
    const float side = std::max(maxX - minX, maxY - minY);
    // Both axes share one scale, which keeps the proportions. A drawing from (100, 50) to (610,
    // 305) has side 510 and scale 0.5, so its far corner lands on (255, 127.5). A drawing with no
    // extent is only moved to 0.
    const float scale = side > 0 ? 255.0f / side : 1.0f;
    for (auto& stroke : drawing.strokes)
        for (auto& p : stroke) p = {(p.x - minX) * scale, (p.y - minY) * scale};
}

}  // namespace

DatasetDrawing ParseDrawing(std::string_view line) {
    // With the last argument false the parser returns a discarded value instead of throwing its
    // own exception type, so a malformed line also ends in the FormatError that ReadClassFile
    // catches.
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) throw FormatError("not a JSON object");
    DatasetDrawing drawing;
    auto key = record.find("key_id");
    if (key == record.end()) throw FormatError("no key_id");
    if (key->is_string()) {
        drawing.keyId = key->get<std::string>();
    } else if (key->is_number_unsigned()) {
        drawing.keyId = std::to_string(key->get<uint64_t>());
    } else {
        throw FormatError("key_id is neither text nor a number");
    }
    auto strokes = record.find("drawing");
    if (strokes == record.end() || !strokes->is_array()) throw FormatError("no drawing list");
    bool raw = false;
    for (size_t i = 0; i < strokes->size(); ++i) {
        const auto& stroke = (*strokes)[i];
        if (!stroke.is_array() || stroke.size() < 2) throw FormatError("stroke " + std::to_string(i) + " is not [xs, ys]");
        // One stroke with a third list marks the whole drawing as raw. The rescaling waits until
        // every stroke is parsed, because it needs the box around all of them.
        raw = raw || stroke.size() >= 3;  // the raw format adds each point's time
        std::vector<float> xs = Coordinates(stroke[0], i, "x");
        std::vector<float> ys = Coordinates(stroke[1], i, "y");
        if (xs.size() != ys.size()) throw FormatError("stroke " + std::to_string(i) + ": x and y differ in length");
        DatasetStroke points(xs.size());
        for (size_t p = 0; p < xs.size(); ++p) points[p] = {xs[p], ys[p]};
        drawing.strokes.push_back(std::move(points));
    }
    if (raw) ToSimplifiedFrame(drawing);
    return drawing;
}

std::vector<std::string> ListClasses(const std::string& dataDir) {
    std::error_code error;
    std::filesystem::directory_iterator it(dataDir, error);
    if (error) throw FormatError("cannot read data folder " + dataDir + ": " + error.message());
    std::vector<std::string> classes;
    for (const auto& entry : it) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        // The strict size comparison skips a file named just ".ndjson", which would give a class
        // without a name.
        if (name.size() > kExtension.size() && name.ends_with(kExtension)) {
            classes.push_back(name.substr(0, name.size() - kExtension.size()));
        }
    }
    std::sort(classes.begin(), classes.end());  // std::string compares by byte value
    return classes;
}

void ReadClassFile(const std::string& path, const std::function<void(uint32_t, DatasetDrawing&&)>& onDrawing,
                   const std::function<void(uint32_t, const std::string&)>& onError) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatError("cannot open " + path);
    std::string line;
    uint32_t index = 0;
    while (std::getline(in, line)) {
        // getline cuts at the newline only, so a file with CRLF line ends leaves a carriage return
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            onDrawing(index, ParseDrawing(line));
        } catch (const FormatError& error) {
            onError(index, error.what());
        }
        // Counts unreadable and blank lines too, since the index takes part in the random seed and
        // must stay tied to the line.
        ++index;
    }
    // The loop ends the same way at the end of the file and on a device error; bad() tells them
    // apart.
    if (in.bad()) throw FormatError("read error in " + path);
}

uint32_t Fnv1a32(std::string_view text) {
    uint32_t hash = 2166136261u;
    // The bytes must be unsigned: a signed char above 127 would be sign-extended, change the upper
    // bits of the hash and move drawings between the splits.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

bool InSplit(std::string_view keyId, Split split) {
    switch (split) {
        case Split::Train: return !IsHoldout(keyId);
        case Split::Holdout: return IsHoldout(keyId);
        case Split::All: return true;
    }
    return false;
}

Split ParseSplit(std::string_view text) {
    if (text == "train") return Split::Train;
    if (text == "holdout") return Split::Holdout;
    if (text == "all") return Split::All;
    throw std::invalid_argument("--split must be train, holdout or all");
}

}  // namespace doodle
