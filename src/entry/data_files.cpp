/*
 * Builds the texts of two installed files, a bash completion script and an xscreensaver settings
 * page, by walking the option and effect tables and pasting what they hold between fixed pieces of
 * shell and XML. The completion sorts the Linux options into one shell `case` by what their values
 * complete as, then offers the names of all of them. The settings page walks the effects instead,
 * one box for each. Both functions return the whole text and leave writing it to the caller.
 */
#include "entry/data_files.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "entry/option_table.h"
#include "entry/options.h"
#include "entry/usage.h"
#include "platform/effect_table.h"

namespace {

// The pointers lead into the constant table behind OptionTable, so they stay valid after the
// return. Table order is kept and becomes the order of the cases and names in the script.
std::vector<const Option*> LinuxOptions() {
  std::vector<const Option*> options;
  for (const Option& option : OptionTable()) {
    if ((option.builds & kLinux) != 0) {
      options.push_back(&option);
    }
  }
  return options;
}

// The names of the options whose values complete as `completion`, as a
// case pattern: "--save-run | --replay".
std::string Pattern(const std::vector<const Option*>& options, Completion completion) {
  std::string pattern;
  for (const Option* option : options) {
    // A flag such as --root has no value, so the word after it is not its to complete and it must
    // stay out of every pattern.
    if (!option->value.empty() && option->completion == completion) {
      pattern.append(pattern.empty() ? "" : " | ").append(option->name);
    }
  }
  return pattern;
}

void AppendCase(std::string& out, const std::string& pattern, std::string_view body) {
  // A kind of completion that no option uses gives an empty pattern, and a case with nothing
  // before its ")" would be a syntax error in the script.
  if (!pattern.empty()) {
    out.append("        ").append(pattern).append(")\n");
    out.append(body);
    // The shell `return` leaves _particles at once, so a value that was completed here never
    // reaches the offer of option names after `esac`.
    out.append("            return\n            ;;\n");
  }
}

// The words end up between single quotes in the script, so none may contain one. compgen splits
// them at line breaks as well as spaces, which lets WordList wrap them.
std::string Offer(std::string_view words) {
  return "            COMPREPLY=($(compgen -W '" + std::string(words) + "' -- \"$cur\"))\n";
}

// Words joined by spaces, broken into lines for a shell script.
std::string WordList(const std::vector<std::string_view>& words, std::string_view indent) {
  std::string list;
  size_t lineStart = 0;
  for (std::string_view word : words) {
    if (!list.empty()) {
      // The 1 is the joining space: a line of 60 characters still takes a word of 3 (64 in all),
      // but one of 4 goes to the next line. A word is never split.
      if (list.size() - lineStart + 1 + word.size() > 64) {
        list.append("\n").append(indent);
        // Set back to just after the line break, so that the indent counts towards the 64.
        lineStart = list.size() - indent.size();
      } else {
        list.append(" ");
      }
    }
    list.append(word);
  }
  return list;
}

// "fua": the letters of every effect but `skipped`.
std::string LettersWithout(const Effect& skipped) {
  // `startsOn` is a pointer to member: the effect itself says which flag of the set to clear.
  StartEffects others;
  others.*skipped.startsOn = false;
  return EffectLetters(others);
}

}  // namespace

std::string BashCompletion() {
  std::vector<const Option*> options = LinuxOptions();
  std::string out =
      "# bash completion for particles                            -*- shell-script -*-\n"
      "# Made from the program's table of options at build time.\n"
      "\n"
      "_particles()\n"
      "{\n"
      "    local cur prev words cword split\n"
      "    _init_completion -s || return\n"
      "\n"
      "    case $prev in\n";
  // Each of these options has words of its own and so gets a case of its own; the other kinds
  // share one case per kind.
  for (const Option* option : options) {
    if (option->completion == Completion::Words) {
      std::vector<std::string_view> words(option->words.begin(), option->words.end());
      AppendCase(out, std::string(option->name), Offer(WordList(words, "")));
    }
  }
  AppendCase(out, Pattern(options, Completion::PngFile), "            _filedir png\n");
  AppendCase(out, Pattern(options, Completion::GifFile), "            _filedir gif\n");
  AppendCase(out, Pattern(options, Completion::File), "            _filedir\n");
  AppendCase(out, Pattern(options, Completion::Effects),
             Offer(EffectLetters(StartEffects{}) + " none"));
  AppendCase(out, Pattern(options, Completion::Nothing),
             "            # A number or a key list: nothing to offer.\n");
  // -h and -V print and end the program: nothing follows them.
  std::string ending;
  for (const Option* option : options) {
    // Having a short name stands here for ending the program, which holds for --help and
    // --version. A short name for an option that lets the run go on would need another test.
    if (option->shortName != 0) {
      ending.append(ending.empty() ? "" : " | ")
          .append("-")
          .append(1, option->shortName)
          .append(" | ")
          .append(option->name);
    }
  }
  AppendCase(out, ending, "");
  std::vector<std::string_view> names;
  for (const Option* option : options) {
    names.push_back(option->name);
  }
  out +=
      "    esac\n"
      "\n"
      "    $split && return\n"
      "\n"
      "    if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W '" +
      WordList(names, "            ") +
      "' -- \"$cur\"))\n"
      "    fi\n"
      "} &&\n"
      "    complete -F _particles particles\n"
      "\n"
      "# ex: filetype=sh\n";
  return out;
}

std::string XScreenSaverSettings() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "\n"
      "<screensaver name=\"particles\" _label=\"Particles\">\n"
      "\n"
      "  <number id=\"fps\" type=\"slider\" arg=\"--fps %\"\n"
      "          _label=\"Frame rate\" _low-label=\"1 a second\" _high-label=\"120 a second\"\n"
      "          low=\"1\" high=\"120\" default=\"" +
      std::to_string(kUnattendedFps) +
      "\"/>\n"
      "\n"
      "  <string id=\"seed\" arg=\"--seed %\"\n"
      "          _label=\"Seed (0 to 4294967295; empty: a new one each time)\"/>\n"
      "\n"
      "  <!-- One value for each box left unticked, the others' letters; an\n"
      "       effect starts on only if every value names it. -->\n"
      "  <hgroup>\n";
  std::string keys;
  for (const Effect& effect : kEffects) {
    out.append("    <boolean id=\"")
        .append(effect.name)
        .append("\" _label=\"")
        .append(effect.label)
        .append("\" arg-unset=\"--effects ")
        .append(LettersWithout(effect))
        .append("\"/>\n");
    keys.append(keys.empty() ? "" : ", ").append(1, effect.key);
  }
  out += "  </hgroup>\n\n  <_description>\n";
  AppendWrapped(out,
                EffectSentence() +
                    " on a 640 x 480 screen of 16 colours, in the manner of the PC demos of "
                    "the early nineties. The same seed always gives the same animation. The "
                    "effects left unticked start off; their keys (" +
                    keys + ") do not reach a screensaver.",
                0, 70);
  out += "  </_description>\n</screensaver>\n";
  return out;
}
