#include "platform/effect_table.h"

bool ApplyEffectLetters(std::string_view letters, StartEffects& effects) {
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
    effects.*effect.startsOn = effects.*effect.startsOn && named.*effect.startsOn;
  }
  return true;
}

std::string EffectLetters(const StartEffects& effects) {
  std::string letters;
  for (const Effect& effect : kEffects) {
    if (effects.*effect.startsOn) {
      letters += effect.key;
    }
  }
  return letters.empty() ? "none" : letters;
}

std::string EffectKeyList() {
  std::string list;
  for (const Effect& effect : kEffects) {
    list.append(list.empty() ? "" : ", ").append(1, effect.key).append(" ").append(effect.name);
  }
  return list;
}

std::string EffectSentence() {
  std::string sentence;
  for (size_t i = 0; i < kEffectCount; ++i) {
    sentence.append(i == 0 ? "" : i + 1 == kEffectCount ? " and " : ", ")
        .append(kEffects[i].inSentence);
  }
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
    sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  }
  return sentence;
}
