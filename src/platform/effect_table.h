#pragma once
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// Which effects are on when the first frame begins (--effects). Those
// that start off are simply off: nothing of them was ever drawn, so there
// is nothing to erase. Their keys switch them on as usual.
struct StartEffects {
  bool snow = true;
  bool fireworks = true;
  bool fountains = true;
  bool swirl = true;
  bool operator==(const StartEffects&) const = default;
};

// One effect as the user meets it. Its key toggles it, and the same letter
// names it in --effects, the saved run and the screensavers' settings.
struct Effect {
  char key;
  std::string_view name;         // in lists after its key: "s snow"
  std::string_view label;        // on a button or a check box
  std::string_view inSentence;   // in "Snow, fireworks, fountains and a swirl"
  std::string_view description;  // what it shows, in a sentence of its own
  bool StartEffects::*startsOn;
};

// Every effect, in the order the frame loop draws them: the one table the
// command line, its help and completion, the screensavers' settings and
// the page's buttons are made from (the engine's own part of each effect
// is in driver/effect_steps.h, in this order).
inline constexpr Effect kEffects[] = {
    {'s', "snow", "Snow", "snow", "snow that settles", &StartEffects::snow},
    {'f', "fireworks", "Fireworks", "fireworks", "fireworks with rings of sparks",
     &StartEffects::fireworks},
    {'u', "fountains", "Fountains", "fountains", "three fountains", &StartEffects::fountains},
    {'a', "swirl", "Swirl", "a swirl", "a four-fold swirl", &StartEffects::swirl},
};
inline constexpr size_t kEffectCount = std::size(kEffects);

// Reads an --effects value into `effects`: the letters of the effects that
// start on (their keys), each at most once, in any order, or "none". An
// effect starts on only if every value given names it, so that values add
// up as xscreensaver's check boxes give them, one for each box left
// unticked ("fua" when the snow's is). False for anything else, an empty
// value included, with `effects` unchanged.
bool ApplyEffectLetters(std::string_view letters, StartEffects& effects);

// The value that gives `effects`: "sfua" for all on, "su" for those two,
// "none" for none.
std::string EffectLetters(const StartEffects& effects);

