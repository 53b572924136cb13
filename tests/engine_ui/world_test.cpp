/*
 * Checks what is drawn and animated in world space, outside any canvas: lines seen through a
 * camera, a camera that draws into a texture, particles and animation clips. The drawing tests
 * place objects in world units, step a frame and read single pixels whose positions follow from
 * the camera's scale. The particle and animator tests step a known number of frames and read the
 * component's state instead.
 */
#include "tests/engine_ui/ui_test_support.h"

#include "engine/ui/world.h"

namespace ui_test {

using World = HarnessTest;

TEST_F(World, LineRendererDrawsThroughTheCameraInSortingOrder) {
  // Camera: 5 units above and below its centre, so 192 px per unit on a 1920 px screen.
  Node& cam = h_.scene().create_node("camera");
  cam.add_component<Camera2D>();
  Node& a = h_.scene().create_node("red");
  auto& red = a.add_component<LineRenderer>();
  red.points = {{-1, 0}, {1, 0}};
  red.start_width = red.end_width = 0.2f;
  red.start_color = red.end_color = {1, 0, 0, 1};
  red.sorting_order = 2;
  Node& b = h_.scene().create_node("blue");
  auto& blue = b.add_component<LineRenderer>();
  blue.points = {{0, -1}, {0, 1}};
  blue.start_width = blue.end_width = 0.2f;
  blue.start_color = blue.end_color = {0, 0, 1, 1};
  // Lower than red's 2, so blue is drawn first and red covers it at the crossing, although blue
  // was created later.
  blue.sorting_order = 1;
  h_.step_frames();
  const auto& f = h_.screen().frame();
  EXPECT_EQ(f.at(540, 960), (Pixel{255, 0, 0, 255}));  // red crosses over blue
  EXPECT_EQ(f.at(540, 960 - 150), (Pixel{0, 0, 255, 255}));  // world y up is screen y down
  EXPECT_EQ(f.at(540 + 150, 960), (Pixel{255, 0, 0, 255}));
  red.sorting_order = 0;
  h_.step_frames();
  EXPECT_EQ(h_.screen().frame().at(540, 960), (Pixel{0, 0, 255, 255}));
  // A camera moved right sees the cross move left.
  cam.transform().set_local_position({1, 0});
  h_.step_frames();
  // One unit is 192 px, so the crossing is now at x 348. Blue is on top there since red's order
  // dropped to 0.
  EXPECT_EQ(h_.screen().frame().at(540 - 192, 960).b, 255);
}

TEST_F(World, ACameraCanDrawIntoATexture) {
  Node& cam = h_.scene().create_node("camera");
  auto& c = cam.add_component<Camera2D>();
  c.target_texture = std::make_shared<render::Image>(100, 100);
  c.clear = true;
  c.background = {1, 1, 1, 1};
  c.orthographic_size = 1;  // 50 px per unit
  Node& dot = h_.scene().create_node("dot");
  auto& line = dot.add_component<LineRenderer>();
  // A single point is drawn as a dot, 0.2 * 50 = 10 px wide. Half a unit right of the centre puts
  // it at x 50 + 25 = 75; the mirrored pixel at 25 must keep the background.
  line.points = {{0.5f, 0}};
  line.start_width = line.end_width = 0.2f;
  h_.step_frames();
  EXPECT_EQ(c.target_texture->at(75, 50), (Pixel{0, 0, 0, 255}));
  EXPECT_EQ(c.target_texture->at(25, 50), (Pixel{255, 255, 255, 255}));
}

TEST_F(World, ParticlesPlayStopAndKeepTheirLimit) {
  Node& n = h_.scene().create_node("sparks");
  auto& ps = n.add_component<ParticleSystem>();
  ps.max_particles = 25;
  ps.emission_rate = 600;
  ps.lifetime = 0.5f;
  h_.step_frames();
  EXPECT_EQ(ps.particle_count(), 0);
  ps.play();
  // Ten frames are a sixth of a second, in which a rate of 600 would give about 100 particles; the
  // limit holds them at 25.
  h_.step_frames(10);
  EXPECT_EQ(ps.particle_count(), 25);
  ps.stop();
  EXPECT_FALSE(ps.is_playing());
  h_.step_frames(40);  // longer than a lifetime: they all die out
  EXPECT_EQ(ps.particle_count(), 0);
  // Emitting works while the system is stopped and counts at once, without a frame. Stopping with
  // true then removes the particles immediately, where the plain stop above let them live out
  // their time.
  ps.emit(10);
  EXPECT_EQ(ps.particle_count(), 10);
  ps.stop(true);
  EXPECT_EQ(ps.particle_count(), 0);
}

TEST_F(World, AnimatorPlaysNamedClipsFromTheirStart) {
  Node& n = h_.scene().create_node("hand");
  Node& child = n.create_child("finger");
  auto& anim = n.add_component<Animator>();
  // One second long and not looping. One track moves the child called finger, the other scales the
  // animator's own node, with its peak at half time.
  AnimationClip tap{"tap", 1, false, {{"finger", AnimatedProperty::PositionY, {{0, 0}, {1, -170}}},
                                      {"", AnimatedProperty::ScaleX, {{0, 1}, {0.5f, 2}, {1, 1}}}}};
  anim.add_clip(tap);
  EXPECT_FALSE(anim.play("missing"));
  ASSERT_TRUE(play_clip(n, "tap"));
  for (int i = 0; i < 30; ++i) h_.step_frames();  // half a second
  // Halfway from 0 to -170 is -85, while the scale is at its middle key, 2.
  EXPECT_NEAR(child.transform().local_position().y, -85, 2);
  EXPECT_NEAR(n.transform().local_scale().x, 2, 0.05);
  anim.play("tap");  // again from the start
  // Read before any frame is stepped: play itself must put the first key in place.
  EXPECT_NEAR(child.transform().local_position().y, 0, 1e-4);
  // Ten frames more than the clip lasts, so it has ended, and the child stays at its last key.
  h_.step_frames(70);
  EXPECT_FALSE(anim.is_playing());
  EXPECT_NEAR(child.transform().local_position().y, -170, 1e-4);
}

}  // namespace ui_test
