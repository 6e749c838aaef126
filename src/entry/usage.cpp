/*
 * Builds the --help text for one build, which need not be the one running. Usage puts fixed
 * paragraphs around two option lists; AppendGroup picks the options for each, and AppendOption
 * sets a name beside its help. The text grows in one string in reading order, with AppendWrapped
 * breaking long lines.
 */
#include "entry/usage.h"

#include <algorithm>

#include "entry/option_table.h"
#include "platform/effect_table.h"

// PARTICLES_VERSION must be a string literal, since it is joined to the text beside it at compile
// time.
const char kVersion[] = "particles " PARTICLES_VERSION;

namespace {

// Where an option's help begins, and where it begins after a long name.
constexpr size_t kHelpColumn = 19;
constexpr size_t kLongNameHelpColumn = 24;



void AppendOption(std::string& out, const Option& option, Build build) {
  std::string start = "  ";
  if (option.shortName != 0) {
    start.append("-").append(1, option.shortName).append(", ");
  }
  start.append(option.name);
  if (!option.value.empty()) {
    start.append(" ").append(OptionValueName(option, build));
  }
  // At least two spaces part name and help: "  --seed N" is 10 characters and is padded to 19, a
  // start of 18 goes to 24, and one of 30 to 32.
  size_t column = start.size() + 2 <= kHelpColumn ? kHelpColumn : kLongNameHelpColumn;
  start.resize(std::max(column, start.size() + 2), ' ');
  out += start;
  std::string help = OptionHelp(option, build);
  std::string_view rest = help;
  size_t indent = start.size();
  // The first line starts where the padded name ended; later ones start at kHelpColumn, so the
  // indent changes after one pass.
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos; indent = kHelpColumn) {
    AppendWrapped(out, rest.substr(0, end), indent);
    rest.remove_prefix(end + 1);
    out.append(kHelpColumn, ' ');
  }
  AppendWrapped(out, rest, indent);
}

void AppendGroup(std::string& out, HelpGroup group, Build build) {
  for (const Option& option : OptionTable()) {
    if (option.group == group && (option.builds & build) != 0) {
      AppendOption(out, option, build);
    }
  }
}

}  // namespace

void AppendWrapped(std::string& out, std::string_view line, size_t indent, size_t width) {
  while (indent + line.size() > width) {
    size_t cut = line.rfind(' ', width - indent);
    // A space right at the limit still counts: with indent 19 and width 79, a cut at 60 fills the
    // line exactly. The indent must not exceed the width, or the unsigned subtraction wraps.
    if (cut == std::string_view::npos || cut == 0) {
      // With no space to cut at, the rest goes out whole, longer than the width.
      break;
    }
    out.append(line.substr(0, cut)).append("\n").append(indent, ' ');
    line.remove_prefix(cut + 1);
  }
  out.append(line).append("\n");
}

std::string Usage(Build build) {
  std::string out = "Usage: particles [OPTION]...\n";
  out += EffectSentence() + " on a 640x480, 16-colour screen.\n\n";
  AppendWrapped(out, "Keys: " + EffectKeyList() + " (each toggles); Esc quits.", 0);
  out +=
      "In the window Alt+Enter toggles full screen. Unpaced it runs as fast as the\n"
      "machine goes; --fps 60 shows it at the pace it was made for.\n"
      "At the end it prints FPS: and the frame count divided by the running time\n"
      "in whole seconds, the seconds rounded first: 150 frames at --fps 60 take\n"
      "about 2.48 s, counted as 2, and print FPS: 75.\n"
      "\n"
      "Options:\n";
  AppendGroup(out, HelpGroup::General, build);
  out += "\nWindow options:\n";
  AppendGroup(out, HelpGroup::Window, build);
  out +=
      "\n"
      "Exit status: 0 after Esc or --frames, 1 when no display opens, 2 for bad\n"
      "arguments, 3 when an output file or standard output cannot be written,\n";
  if (build == kWindows) {
    out +=
        "203 when memory runs out; after a clean end on Ctrl+C, Ctrl+Break or the\n"
        "console window's closing, 3221225786 (0xC000013A), the status Windows\n"
        "gives a console program that Ctrl+C ends.\n";
  } else {
    // The web build gets this wording too.
    out +=
        "203 when memory runs out; after a clean end on SIGINT (Ctrl-C), SIGQUIT,\n"
        "SIGTERM or SIGHUP the program dies by that signal (status 128+N).\n";
  }
  return out;
}
