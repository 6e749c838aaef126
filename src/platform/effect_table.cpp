/*
 * Converts effect letters to start flags and back by walking kEffects, whose member pointers reach
 * each flag without naming it.
 */
#include "platform/effect_table.h"

bool ApplyEffectLetters(std::string_view letters, StartEffects& effects) {
  // Collected apart, so a bad letter midway leaves effects untouched.
  StartEffects named{false, false, false, false};
  if (letters != "none") {
    if (letters.empty()) {
      return false;
    }
    for (char letter : letters) {
      const Effect* found = nullptr;
      for (const Effect& effect : kEffects) {
        found = effect.key == letter ? &effect : found;
      }
      if (found == nullptr || named.*found->startsOn) {
        return false;  // not an effect's letter, or one given twice
      }
      named.*found->startsOn = true;
    }
  }
  for (const Effect& effect : kEffects) {
    // This can only clear flags: from all on, "sf" and then "fu" leave just fireworks.
    effects.*effect.startsOn = effects.*effect.startsOn && named.*effect.startsOn;
  }
  return true;
}

std::string EffectLetters(const StartEffects& effects) {
  std::string letters;
  // Letters come out in table order, so "us" read in returns as "su".
  for (const Effect& effect : kEffects) {
    if (effects.*effect.startsOn) {
      letters += effect.key;
    }
  }
  return letters.empty() ? "none" : letters;
}
