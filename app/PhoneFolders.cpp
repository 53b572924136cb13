/*
 * Points the engine's persistent data and resources at the phone's internal storage, unpacking the
 * packed assets there first.
 */
#include "app/PhoneFolders.h"

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/resources.h"

namespace client {

std::filesystem::path use_phone_folders(const std::filesystem::path& internal_storage,
                                        const engine::PackedFileReader& assets) {
  engine::set_persistent_data_path(internal_storage);
  const auto folder = internal_storage / "resources";
  const auto result = engine::unpack_resources(assets, folder);
  if (result.copied)
    engine::Log::info("unpacked " + std::to_string(result.files) + " resources into " + folder.string());
  // Needed even when nothing was copied, since the resources are then already in the folder.
  engine::Resources::instance().set_roots({folder});
  return folder;
}

}  // namespace client
