#pragma once
// Everything of the engine core in one include.

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/easing.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/signal.h"
#include "engine/core/tween.h"
