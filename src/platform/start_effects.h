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

// Reads the letters of an --effects value into `effects`: "su" puts snow
// and fountains on and the others off; "-su" puts those two off and leaves
// the others as they were, so that several values (one a check box, as
// xscreensaver's settings give them) add up. The letters are s, f, u and a,
// the effects' keys, each at most once. False for anything else, an empty
// value included, with `effects` unchanged.
bool ApplyEffectLetters(std::string_view letters, StartEffects& effects);

// The value that gives `effects` from the default: "sfua" for all on,
// "su" for those two, "-sfua" for none.
std::string EffectLetters(const StartEffects& effects);
