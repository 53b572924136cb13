#pragma once
// The loading overlay that covers waits: a dimmed screen and a card with a pen drawing its
// line, the pen picked at random for each showing.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/graphic.h"
#include "ui/navigation/NessessoryObject.h"

namespace MorvaneEssentials {

struct pen {
  std::shared_ptr<const engine::ui::Sprite> penSprite;
  engine::Color color;
};

class LoadingController : public Project::Common::Scripts::NessessoryObject {
 public:
  static constexpr const char* kTemplate = "Common/Loading";

  std::vector<pen> pens;
  engine::ui::Image* penImage = nullptr;
  engine::ui::Image* lineImage = nullptr;

  // Shows the overlay of the live controller (made from the template when no scene has one);
  // a second Show while it is up changes nothing.
  static void Show();
  static void Hide();
  static bool IsShowing();

  void awake() override;

  static void reflect(engine::Reflection<LoadingController>& r);

 private:
  static LoadingController& Live();
  engine::Node* Overlay() const;
  void Animate();
  void StopAnimation();

  std::optional<engine::Vec2> penRest_;  // the pen's place before it first ran
};

}  // namespace MorvaneEssentials

template <>
struct engine::FieldValue<MorvaneEssentials::pen> {
  static void read(MorvaneEssentials::pen& out, const PrefabValue& v, PrefabReader& reader);
  static void copy(const MorvaneEssentials::pen& from, MorvaneEssentials::pen& to, const CloneMap&) { to = from; }
};
