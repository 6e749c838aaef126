#pragma once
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

// Reads an --effects value into `effects`: the letters of the effects that
// start on, s, f, u and a (their keys), each at most once, in any order,
// or "none". An effect starts on only if every value given names it, so
// that values add up as xscreensaver's check boxes give them, one for each
// box left unticked ("fua" when the snow's is). False for anything else,
// an empty value included, with `effects` unchanged.
bool ApplyEffectLetters(std::string_view letters, StartEffects& effects);

// The value that gives `effects`: "sfua" for all on, "su" for those two,
// "none" for none.
std::string EffectLetters(const StartEffects& effects);
