#pragma once
// The doodle tensor file, read by the training script. Little endian:
//   magic "TZDOODL1" (8 bytes); u32 side (32); u32 class_count; u32 record_count;
//   class_count x { u16 byte length; UTF-8 class name }   (class order = label order)
//   record_count x { u16 class index; u32 drawing index (0-based line of the class file);
//                    u16 variant (0 = unaugmented, k = k-th augmented copy);
//                    u8 values[side * side] (network input values 0-255, top row first) }

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace doodle {

inline constexpr char kTensorFileMagic[8] = {'T', 'Z', 'D', 'O', 'O', 'D', 'L', '1'};
inline constexpr uint32_t kTensorSide = 32;

struct TensorRecord {
    uint16_t classIndex = 0;
    uint32_t drawingIndex = 0;
    uint16_t variant = 0;
    std::array<uint8_t, kTensorSide * kTensorSide> values{};
};

class TensorFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TensorFileWriter {
public:
    TensorFileWriter(const std::string& path, const std::vector<std::string>& classes);
    void Write(const TensorRecord& record);
    // Writes the record count into the header and closes the file.
    void Close();
    uint32_t Count() const { return _count; }

private:
    std::ofstream _out;
    std::string _path;
    uint32_t _count = 0;
    std::streampos _countPosition;
};

struct TensorFile {
    std::vector<std::string> classes;
    std::vector<TensorRecord> records;
};

// Reads a whole file; throws TensorFileError on a wrong magic, side or a truncated file.
TensorFile ReadTensorFile(const std::string& path);

}  // namespace doodle
