/*
 * Registers the gallery's component types under the names its prefab uses, after the UI ones, so
 * call it before loading that scene.
 */
#include "engine/gallery/gallery.h"

#include "engine/gallery/gallery_controller.h"
#include "engine/gallery/ranking_source.h"
#include "engine/ui/ui_components.h"

namespace engine::gallery {

void register_gallery_components() {
  ui::register_ui_components();
  register_component<GalleryController>("GalleryController");
  register_component<RankRow>("RankRow");
  register_component<RankingSource>("RankingSource");
}

}  // namespace engine::gallery
