/*
 * Builds scenes as JSON prefab text and runs navigation tests on them from a known starting state.
 * The text helpers nest: page nodes are joined into a list, and the shell wraps that list together
 * with a navigation manager that refers to its nodes by path. The fixture parses the text when a
 * scene is registered and instantiates it when the scene is loaded. The navigation stack, the
 * session and the animation flag are static, so they are reset before a test loads its scene.
 */
#pragma once
// A harness with a small shell scene ("menu": pages under Shell/Pages, the navigation manager
// with its bars under Shell/Navigation) and a match scene ("game") laid over it, both built from
// prefab text, and a session file of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend/session/DataManager.h"
#include "backend/session/GameData.h"
#include "engine/core/prefab.h"
#include "engine/testing/harness_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/navigation/NavigationComponents.h"
#include "ui/navigation/NavigationManager.h"
#include "ui/navigation/PageAnimation.h"
#include "ui/navigation/PageController.h"

namespace navigation_test {

using MorvaneEssentials::UiNavigationManager::PageAnimation;
using MorvaneEssentials::UiNavigationManager::PageController;
using UiNavigationManager::NavigationItem;
using UiNavigationManager::NavigationManager;

// One page node: a full-screen panel with a PageController (its fields as JSON members) and,
// when `animation` is not empty, a PageAnimation with those fields.
inline std::string page(const std::string& name, const std::string& controller = "", const std::string& animation = "",
                        const std::string& children = "") {
  // The controller text is pasted between the braces of the fields object, so it must be bare
  // members without outer braces. An empty string gives an empty object, which leaves the
  // controller's fields at their defaults.
  std::string components = R"({"type": "Panel", "fields": {"color": "#ffffff", "corner_radius": 0}},
      {"type": "CanvasGroup"}, {"type": "PageController", "fields": {)" +
                           controller + "}}";
  // The leading comma belongs to this optional entry, so the component list stays valid JSON with
  // or without an animation.
  if (!animation.empty()) components += R"(, {"type": "PageAnimation", "fields": {)" + animation + "}}";
  // Pages start inactive, so one shows only after something has loaded it. With no children the
  // whole member is left out.
  return R"({"name": ")" + name + R"(", "active": false, "stretch": [], "components": [)" + components + "]" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// The separator goes in front of a part once there is text before it, so a and b become a, comma,
// newline, b. An empty list gives an empty string, which leaves the children array empty but
// valid.
inline std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",\n") + p;
  return out;
}

// A scene with one canvas root `root`, its pages and a navigation manager whose data opens
// `startPage`; `data` adds members to its navigationManagerData.
inline std::string shell_scene(const std::string& root, const std::vector<std::string>& pages,
                               const std::string& startPage, const std::string& data = "") {
  // The root name begins each path below, so the paths must keep matching the node names in this
  // same text. Root Shell with start page Home gives Shell/Pages/Home, and a page of that name has
  // to be in the list.
  const std::string r = root;
  return R"({"nodes": [{"name": ")" + r +
         R"(", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "CanvasScaler"}],
    "children": [
      {"name": "Pages", "stretch": [], "children": [)" +
         join(pages) + R"(]},
      {"name": "Navigation", "stretch": [],
       "components": [{"type": "NavigationManager", "fields": {
          "backButton": ")" +
         r + R"(/Navigation/Top/Back", "resourceBar": ")" + r + R"(/Navigation/Top/Bar",
          "settingsButton": ")" +
         r + R"(/Navigation/Top/Bar/Settings", "plusButton": ")" + r + R"(/Navigation/Top/Bar/Plus",
          "dialogsContainer": ")" +
         r + R"(/Navigation/Dialogs",
          "navigationManagerData": {"startPage": ")" +
         r + "/Pages/" + startPage + "\"" + (data.empty() ? "" : ", " + data) + R"(}}}],
       "children": [
         {"name": "Top", "rect": [0, 0, 1080, 200], "children": [
           {"name": "Back", "rect": [900, 40, 140, 120], "components": [{"type": "Panel"}, {"type": "Button"}]},
           {"name": "Bar", "rect": [0, 0, 1080, 200], "children": [
             {"name": "Settings", "rect": [40, 40, 120, 120], "components": [{"type": "Panel"}, {"type": "Button"}]},
             {"name": "Plus", "rect": [200, 40, 120, 120], "components": [{"type": "Panel"}, {"type": "Button"}]}]}]},
         {"name": "Dialogs", "stretch": []}]}]}]})";
}

class NavigationTest : public engine::testing::HarnessTest {
 protected:
  // The folder is named after the suite and the test, so no two tests share a session file. It is
  // emptied first because a file from an earlier run would otherwise be found there.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto folder = test_support::temp_dir() / "ui_navigation" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Kavlo::Helpers::GameData::path = folder / "data.xml";
    Project::Common::Controllers::DataManager::Forget();
    UiNavigationManager::RegisterNavigationComponents();
    NavigationManager::ClearStack();
    PageAnimation::IsPlayingAnimation = false;
  }
  // The stack holds pointers to components in the harness's scenes. GoogleTest runs TearDown
  // before it destroys the fixture, so the stack is emptied while those components can still
  // exist.
  void TearDown() override {
    NavigationManager::ClearStack();
    Project::Common::Controllers::DataManager::Forget();
  }

  void register_scene(const std::string& name, const std::string& json) { register_scene(h_, name, json); }
  // Takes the harness as an argument so that a test with an engine of its own can register scenes
  // there. The prefab is captured by value because the lambda runs at loading, after this function
  // has returned.
  static void register_scene(engine::testing::Harness& h, const std::string& name, const std::string& json) {
    auto prefab = engine::Prefab::parse(json, name);
    h.scenes().register_scene(name, [prefab](engine::Scene& s) { prefab->instantiate_roots(s); });
  }

  template <class T = PageController>
  T& component(const std::string& path) {
    // A missing component throws with the path in the message. GoogleTest reports that as a
    // failure of the test, where a null pointer would be dereferenced below.
    T* c = h_.node(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component at " + path);
    return *c;
  }
  PageController& pageAt(const std::string& path) { return component<PageController>(path); }
  NavigationItem* top() { return NavigationManager::NavigationItems.Peek(); }
  std::size_t depth() { return NavigationManager::NavigationItems.Count(); }
};

}  // namespace navigation_test
