#pragma once
// A GoogleTest fixture whose test body has a fresh harness as `h`.
#include <gtest/gtest.h>

#include "engine/testing/harness.h"

namespace engine::testing {

class HarnessTest : public ::testing::Test {
 protected:
  Harness h_;
};

}  // namespace engine::testing
