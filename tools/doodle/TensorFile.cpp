/*
 * Stores labelled tensors in a binary file and loads them back. The header holds the magic, the
 * tensor side, the class count and the record count, followed by length-prefixed class names and
 * then the records. The record count is unknown when writing starts, so the constructor writes 0
 * and Close fills in the real number; Close must therefore follow the last Write. The field order
 * and widths in the writer and in ReadTensorFile have to change together.
 */
#include "tools/doodle/TensorFile.h"

#include <cstring>
#include <limits>

namespace doodle {

namespace {

// Writes the low byte first on any host: 0x0102 as uint16_t becomes 02 01. Stream failures are not
// reported here but stay set until Close looks at them.
template <class T>
void Put(std::ofstream& out, T value) {
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xff);
    out.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

template <class T>
T Get(std::ifstream& in, const std::string& path) {
    unsigned char bytes[sizeof(T)];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T))) throw TensorFileError(path + ": file is truncated");
    T value = 0;
    // The cast comes before the shift so that the top byte of a 32-bit value is not shifted into
    // the sign bit of an int.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

TensorFileWriter::TensorFileWriter(const std::string& path, const std::vector<std::string>& classes)
    : _out(path, std::ios::binary | std::ios::trunc), _path(path) {
    if (!_out) throw TensorFileError("cannot write " + path);
    // Records store the class index in 16 bits.
    if (classes.size() > std::numeric_limits<uint16_t>::max()) throw TensorFileError("too many classes");
    _out.write(kTensorFileMagic, sizeof(kTensorFileMagic));
    Put<uint32_t>(_out, kTensorSide);
    Put<uint32_t>(_out, static_cast<uint32_t>(classes.size()));
    // Remembered so that Close can come back and overwrite the zero written next.
    _countPosition = _out.tellp();
    Put<uint32_t>(_out, 0);
    for (const std::string& name : classes) {
        if (name.size() > std::numeric_limits<uint16_t>::max()) throw TensorFileError("class name too long");
        Put<uint16_t>(_out, static_cast<uint16_t>(name.size()));
        _out.write(name.data(), static_cast<std::streamsize>(name.size()));
    }
}

void TensorFileWriter::Write(const TensorRecord& record) {
    Put<uint16_t>(_out, record.classIndex);
    Put<uint32_t>(_out, record.drawingIndex);
    Put<uint16_t>(_out, record.variant);
    _out.write(reinterpret_cast<const char*>(record.values.data()), static_cast<std::streamsize>(record.values.size()));
    ++_count;
}

void TensorFileWriter::Close() {
    _out.seekp(_countPosition);
    Put<uint32_t>(_out, _count);
    _out.close();
    // Tested after close(), which flushes the buffer, so a failure in that last flush is seen as
    // well as one from an earlier write.
    if (_out.fail()) throw TensorFileError("writing " + _path + " failed");
}

TensorFile ReadTensorFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TensorFileError("cannot open " + path);
    char magic[sizeof(kTensorFileMagic)];
    if (!in.read(magic, sizeof(magic)) || std::memcmp(magic, kTensorFileMagic, sizeof(magic)) != 0) {
        throw TensorFileError(path + ": not a doodle tensor file");
    }
    if (Get<uint32_t>(in, path) != kTensorSide) throw TensorFileError(path + ": unexpected tensor side");
    TensorFile file;
    uint32_t classCount = Get<uint32_t>(in, path);
    uint32_t recordCount = Get<uint32_t>(in, path);
    for (uint32_t i = 0; i < classCount; ++i) {
        std::string name(Get<uint16_t>(in, path), '\0');
        if (!in.read(name.data(), static_cast<std::streamsize>(name.size()))) throw TensorFileError(path + ": file is truncated");
        file.classes.push_back(std::move(name));
    }
    // The count in the header decides how much is read: too few bytes throw, and bytes after the
    // last counted record are ignored.
    for (uint32_t i = 0; i < recordCount; ++i) {
        TensorRecord record;
        record.classIndex = Get<uint16_t>(in, path);
        record.drawingIndex = Get<uint32_t>(in, path);
        record.variant = Get<uint16_t>(in, path);
        if (!in.read(reinterpret_cast<char*>(record.values.data()), static_cast<std::streamsize>(record.values.size()))) {
            throw TensorFileError(path + ": file is truncated");
        }
        // Lets callers index `classes` with a record's classIndex without checking it again.
        if (record.classIndex >= classCount) throw TensorFileError(path + ": record names an unknown class");
        file.records.push_back(record);
    }
    return file;
}

}  // namespace doodle
