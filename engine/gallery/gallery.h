#pragma once
// The widget gallery: one phone screen that shows every UI element of the engine with the
// game's own Persian texts (joined and mixed sentences, stored-shaped labels, rich text with
// inline icons, a ranking list, input fields, toggles, a drop-down). The screen is the prefab
// resources/Scenes/gallery.prefab.json; its behaviour is in GalleryController and RankingSource.

namespace engine::gallery {

inline constexpr const char* kSceneName = "gallery";
// Registers the component types the gallery prefab names; the scene itself loads by name from
// resources/Scenes like every other.
void register_gallery_components();

}  // namespace engine::gallery
