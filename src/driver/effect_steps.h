#pragma once
// The engine's part of each effect, row for row in the order of the
// effect table (platform/effect_table.h): its switch, its frame phase and
// the erase pass that follows every toggle of its key.
#include <iterator>

#include "effects/fountain.h"
#include "effects/rocket.h"
#include "effects/snow.h"
#include "effects/swirl.h"
#include "model/state.h"
#include "platform/effect_table.h"

struct EffectSteps {
  bool State::*on;
  void (*phase)(State&);
  void (*erasePass)(State&);
};

inline constexpr EffectSteps kEffectSteps[] = {
    {&State::snowOn, SnowPhase, SnowErasePass},
    {&State::fireworksOn, FireworksPhase, FireworksErasePass},
    {&State::fountainsOn, FountainPhase, FountainErasePass},
    {&State::swirlOn, SwirlPhase, SwirlErasePass},
};
static_assert(std::size(kEffectSteps) == kEffectCount, "one row for every effect of the table");
