// Writes the page's table of effects, effects.js, from the program's own
// at build time, so that the page's buttons are there from its first
// picture, before the module has loaded. Run under node.
//   particles_page_effects FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/effect_table.h"

namespace {

// A JavaScript string of `text`, which holds no quote or backslash.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: particles_page_effects FILE\n");
    return 2;
  }
  std::string text =
      "// The program's effects, in the order of their bits in\n"
      "// _particles_switches: made from its table at build time.\n"
      "export const kEffects = [\n";
  for (const Effect& effect : kEffects) {
    text += "  {key: " + Quoted(std::string(1, effect.key)) + ", label: " + Quoted(effect.label) +
            ", description: " + Quoted(effect.description) + "},\n";
  }
  text += "];\n";
  FILE* file = std::fopen(argv[1], "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "particles_page_effects: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
