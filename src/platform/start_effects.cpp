/*
 * Converts between effect letters and the switches of StartEffects. Both directions walk kLetters,
 * whose member pointers tie a letter to its switch, so the table's order is also the order in
 * which EffectLetters writes them.
 */
#include "platform/start_effects.h"

namespace {

// Each effect's letter, its key, and its switch.
struct Letter {
  char letter;
  bool StartEffects::*on;
};
constexpr Letter kLetters[] = {{'s', &StartEffects::snow},
                               {'f', &StartEffects::fireworks},
                               {'u', &StartEffects::fountains},
                               {'a', &StartEffects::swirl}};

}  // namespace

bool ApplyEffectLetters(std::string_view letters, StartEffects& effects) {
  // Gathered apart from the caller's switches, so that "sx" fails at the x without having applied
  // the s.
  StartEffects named{false, false, false, false};
  if (letters != "none") {
    if (letters.empty()) {
      return false;
    }
    for (char letter : letters) {
      const Letter* found = nullptr;
      for (const Letter& entry : kLetters) {
        found = entry.letter == letter ? &entry : found;
      }
      if (found == nullptr || named.*found->on) {
        return false;  // not an effect's letter, or one given twice
      }
      named.*found->on = true;
    }
  }
  // Combining with the earlier state can only switch effects off: "fua" and then "sfu" leaves
  // "fu".
  for (const Letter& entry : kLetters) {
    effects.*entry.on = effects.*entry.on && named.*entry.on;
  }
  return true;
}

std::string EffectLetters(const StartEffects& effects) {
  std::string letters;
  for (const Letter& entry : kLetters) {
    if (effects.*entry.on) {
      letters += entry.letter;
    }
  }
  return letters.empty() ? "none" : letters;
}
