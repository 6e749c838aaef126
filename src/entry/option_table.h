#pragma once
// The one table of the command line's options: the parser reads it, and
// --help, the bash completion and the screensavers' settings are written
// from it (with the effect table, platform/effect_table.h).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct Options;

// The builds an option is taken by.
enum Build : uint8_t { kLinux = 1, kWindows = 2, kWeb = 4 };
inline constexpr uint8_t kEveryBuild = kLinux | kWindows | kWeb;
inline constexpr Build kThisBuild =
#if defined(__EMSCRIPTEN__)
    kWeb;
#elif defined(_WIN32)
    kWindows;
#else
    kLinux;
#endif

// What the completion offers for an option's value.
enum class Completion : uint8_t {
  Nothing,  // a number or a key list
  Words,    // the option's words
  Effects,  // every effect's letter together, or none
  File,     // any file
  PngFile,
  GifFile,
};

// Where --help lists it.
enum class HelpGroup : uint8_t { General, Window };

struct Option {
  std::string_view name;   // "--seed"
  char shortName = 0;      // 'h' for -h, or 0
  std::string_view value = {};  // what --help calls the value ("N"); empty: a flag
  std::string_view windowsValue = {};  // where Windows' help calls it otherwise
  // Its --help text: a line for each line of the help, the first one after
  // the name. "@effects@" stands for the effects' keys and names,
  // "@letters@" for their letters.
  std::string_view help = {};
  std::string_view windowsHelp = {};  // where Windows' help differs; empty: the same
  uint8_t builds = 0;
  HelpGroup group = HelpGroup::General;
  bool inSavedRun = false;  // a saved run's line may hold it
  Completion completion = Completion::Nothing;
  std::span<const std::string_view> words = {};  // the values it takes by name
  // What the value must be, for the message of a value it does not take;
  // empty: one of `words`.
  std::string_view expected = {};
  // Applies the value (empty for a flag); false when the value is not one
  // the option takes, with `error` set where more than `expected` is to
  // be said.
  bool (*apply)(std::string_view value, Options& options, std::string& error) = nullptr;
};

// Every option, in the order --help and the completion list them.
std::span<const Option> OptionTable();

// The option named `name` ("--seed", or "-h") that `build` takes; null
// where there is none.
const Option* FindOption(std::string_view name, uint8_t build = kThisBuild);

// "auto, window, terminal or headless": the words for a message, the last
// after `last` ("or", "and").
std::string WordsAsChoice(std::span<const std::string_view> words, std::string_view last = "or");

// Every effect's key and name, "s snow, f fireworks, u fountains, a swirl".
std::string EffectKeyList();

// "Snow, fireworks, fountains and a swirl": every effect in a sentence,
// its first letter capital.
std::string EffectSentence();

// The help of `option` as `build` shows it, its placeholders filled in,
// and what that help calls its value.
std::string OptionHelp(const Option& option, Build build);
std::string_view OptionValueName(const Option& option, Build build);

// What a value of `option` must be, for its message.
std::string ExpectedValue(const Option& option);
