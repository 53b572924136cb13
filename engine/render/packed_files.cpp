/*
 * Builds a reader function that loads a whole file through SDL's streams, giving nullopt when it
 * does not open and a ResourceError when its size or bytes cannot be read.
 */
#include "engine/render/packed_files.h"

#include <SDL.h>

#include "engine/core/resources.h"

namespace engine::render {

PackedFileReader sdl_packed_file_reader(std::string root) {
  return [root = std::move(root)](const std::string& relative) -> std::optional<std::string> {
    const std::string path = root.empty() ? relative : root + "/" + relative;
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (!stream) return std::nullopt;
    const Sint64 size = SDL_RWsize(stream);
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::size_t done = 0;
    // A read may return fewer bytes than asked, so it repeats until all are in or nothing more
    // comes.
    while (done < bytes.size()) {
      const std::size_t got = SDL_RWread(stream, bytes.data() + done, 1, bytes.size() - done);
      if (got == 0) break;
      done += got;
    }
    SDL_RWclose(stream);
    if (size < 0 || done != bytes.size())
      throw ResourceError("cannot read packed resource " + path + ": " + SDL_GetError());
    return bytes;
  };
}

}  // namespace engine::render
