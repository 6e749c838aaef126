// The output files (--dump, --record, --save-run) as a careful user finds
// them: an existing file keeps its mode and owner, a link is written
// through, a name of any length works, a target that could not be written
// or that two outputs share is refused before the run, a killed run leaves
// nothing, and a finished file is on the disk before it has its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "support/recording_check.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

const char* const kOutputs[] = {"--dump", "--record", "--save-run"};

// A short headless run that writes `target` through `option`.
std::vector<std::string> RunWriting(const std::string& option, const std::string& target) {
  return {"--display", "headless", "--seed", "2", "--frames", "6", option, target};
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// What each output's file starts with.
bool LooksWritten(const std::string& option, const std::string& path) {
  std::string text = FileText(path);
  std::string start = option == std::string("--dump")     ? "\x89PNG"
                      : option == std::string("--record") ? "GIF89a"
                                                          : "--seed 2 --frames 6\n";
  return text.starts_with(start);
}

}  // namespace

TEST(OutputFile, AReplacedFileKeepsItsModeAndOwner) {
  struct Case {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  const Case cases[] = {{0600, 0, 0}, {0444, 12345, 23456}, {0640, 0, 23456}, {0755, 12345, 0}};
  for (const char* option : kOutputs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " mode " + std::to_string(c.mode));
      std::string folder = TemporaryFolder();
      std::string target = folder + "/" + OutputName(option, "out");
      WriteText(target, "old");
      ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
      }
      struct stat before = StatOf(target);
      Outcome outcome = RunProgram(RunWriting(option, target));
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      struct stat after = StatOf(target);
      EXPECT_TRUE(LooksWritten(option, target));
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{OutputName(option, "out")});
    }
  }
}

// The link stays, and the file it leads to gets the output, also when that
// file does not exist yet or the link leads through other links.
TEST(OutputFile, ALinkIsWrittenThrough) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points at
    bool targetExists;
  };
  const Case cases[] = {
      {"relative", {{"out", "real/target"}}, true},
      {"dangling", {{"out", "real/target"}}, false},
      {"chain", {{"out", "middle"}, {"middle", "real/target"}}, true},
      {"absolute", {{"out", "@/real/target"}}, true},
  };
  for (const char* option : kOutputs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " " + c.name);
      std::string folder = TemporaryFolder();
      ASSERT_EQ(mkdir((folder + "/real").c_str(), 0755), 0);
      if (c.targetExists) {
        WriteText(folder + "/real/target", "old");
      }
      for (const auto& [name, to] : c.links) {
        std::string pointee = to.starts_with("@") ? folder + to.substr(1) : to;
        std::string linkName = name == "out" ? OutputName(option, name) : name;
        ASSERT_EQ(symlink(pointee.c_str(), (folder + "/" + linkName).c_str()), 0);
      }
      std::string given = folder + "/" + OutputName(option, "out");
      Outcome outcome = RunProgram(RunWriting(option, given));
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_TRUE(S_ISLNK(StatOf(given).st_mode)) << "the link was replaced";
      EXPECT_TRUE(LooksWritten(option, folder + "/real/target"));
      EXPECT_EQ(FolderEntries(folder + "/real"), std::vector<std::string>{"target"});
    }
  }
}

// Every name the file system takes: up to 255 bytes, new or replaced.
TEST(OutputFile, NamesOfEveryLengthWork) {
  for (const char* option : kOutputs) {
    for (size_t length : {size_t{1}, size_t{248}, size_t{249}, size_t{252}, size_t{255}}) {
      for (bool existing : {false, true}) {
        SCOPED_TRACE(std::string(option) + " " + std::to_string(length) +
                     (existing ? " replaced" : " new"));
        std::string folder = TemporaryFolder();
        std::string name = OutputName(option, std::string(length, 'n'));
        if (existing) {
          WriteText(folder + "/" + name, "old");
        }
        Outcome outcome = RunProgram(RunWriting(option, folder + "/" + name));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(LooksWritten(option, folder + "/" + name));
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
      }
    }
  }
}

// As the shell's `>` would: a file the user may not write is refused
// before the run, even when its folder would let it be replaced.
TEST(OutputFile, AFileTheUserCouldNotWriteIsRefusedBeforeTheRun) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run the program as another user";
  }
  constexpr uid_t kNobody = 65534;
  constexpr int kUnreachable = 125;
  // nobody may not enter the folder of the build (root's home, say): it
  // runs a copy of its own.
  std::string programs = TemporaryFolder("particles_nobody");
  ASSERT_EQ(chmod(programs.c_str(), 0755), 0);
  std::string copy = programs + "/particles";
  std::filesystem::copy_file(PARTICLES_BINARY, copy);
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  for (const char* option : kOutputs) {
    SCOPED_TRACE(option);
    std::string folder = TemporaryFolder();
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    std::string target = folder + "/" + OutputName(option, "out");
    WriteText(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    Outcome outcome = RunChild({.args = RunWriting(option, target),
                           .program = copy,
                           .prepare = [&folder] {
                             if (access(folder.c_str(), W_OK | X_OK) != 0) {
                               _exit(kUnreachable);
                             }
                           },
                           .user = kNobody,
                           .group = kNobody});
    if (outcome.status == kUnreachable) {
      GTEST_SKIP() << "nobody may not enter " << folder
                   << ": TMPDIR must be a folder every user may enter";
    }
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "particles: cannot write " + target + ": Permission denied\n");
    EXPECT_EQ(outcome.out, "") << "the run must not start";
    EXPECT_EQ(FileText(target), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{OutputName(option, "out")});
  }
}

// Two outputs into one file would overwrite each other.
TEST(OutputFile, OneFileForTwoOutputsIsRefused) {
  struct Case {
    const char* first;
    std::string firstPath;
    const char* second;
    std::string secondPath;
  };
  std::string folder = TemporaryFolder();
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("same.gif", (folder + "/link.gif").c_str()), 0);
  ASSERT_EQ(symlink("sub", (folder + "/sublink").c_str()), 0);
  const Case cases[] = {
      {"--dump", folder + "/same.gif", "--record", folder + "/same.gif"},
      {"--save-run", folder + "/same.gif", "--record", folder + "/same.gif"},
      {"--dump", folder + "/same.gif", "--save-run", folder + "/./same.gif"},
      {"--record", folder + "/link.gif", "--dump", folder + "/same.gif"},
      {"--save-run", folder + "/sub/x", "--dump", folder + "/sublink/../sub/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstPath + " " + c.secondPath);
    Outcome outcome = RunProgram({"--display", "headless", "--frames", "3", c.first, c.firstPath,
                                  c.second, c.secondPath});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("name the same file"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"link.gif", "sub", "sublink"}));
  EXPECT_EQ(FolderEntries(folder + "/sub"), std::vector<std::string>{});
}

// A run killed by a signal it cannot end cleanly on leaves no file at all:
// the outputs have no name until they are complete.
TEST(OutputFile, AKilledRunLeavesNothing) {
  for (int number : {SIGKILL, SIGUSR1, SIGALRM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(number));
    std::string folder = TemporaryFolder();
    ChildProcess run({.args = {"--display", "headless", "--fps", "200", "--record",
                               folder + "/run.gif", "--save-run", folder + "/run.txt", "--dump",
                               folder + "/end.png"}});
    // Once the recording has data but no name yet.
    ASSERT_TRUE(WaitUntil([&] { return LargestOpenFileIn(run.Pid(), folder) > 0; }))
        << "the recording was never written";
    run.Signal(number);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.signal, number);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
  }
}

// A power loss leaves the old file or the new one: the data reaches the
// disk before the file gets its name, and the folder (the name) after.
// Seen in the system calls the program makes, traced by strace.
TEST(OutputFile, DataReachesTheDiskBeforeTheNameAndTheNameAfter) {
  if (system("strace -V > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << Missing("strace", "strace");
  }
  for (const char* option : kOutputs) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(option) + (existing ? " replaced" : " new"));
      std::string folder = TemporaryFolder();
      std::string target = folder + "/" + OutputName(option, "out");
      if (existing) {
        WriteText(target, "old");
      }
      std::string trace = folder + "/../" + folder.substr(folder.rfind('/') + 1) + ".trace";
      // LeakSanitizer (in a sanitizer build) cannot work under a tracer.
      std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -o " + trace +
                            " -e trace=fsync,fdatasync,linkat,rename,renameat,renameat2,openat " +
                            PARTICLES_BINARY;
      for (const std::string& arg : RunWriting(option, target)) {
        command += " '" + arg + "'";
      }
      ASSERT_EQ(system((command + " > /dev/null").c_str()), 0);
      std::string calls = FileText(trace);
      unlink(trace.c_str());
      // The call that gives the file its name, the fsync of its data before
      // it, and the folder opened and synced after it.
      std::smatch naming;
      ASSERT_TRUE(std::regex_search(
          calls, naming, std::regex("(linkat|rename[a-z0-9]*)\\([^\\n]*\"" + target + "\"")))
          << calls;
      std::string before = naming.prefix();
      std::string after = naming.suffix();
      EXPECT_TRUE(std::regex_search(before, std::regex("fsync\\([0-9]+\\) += 0"))) << calls;
      std::smatch folderOpen;
      ASSERT_TRUE(std::regex_search(
          after, folderOpen,
          std::regex("openat\\(AT_FDCWD, \"" + folder + "\", O_RDONLY[^\\n]*O_DIRECTORY[^\\n]*= ([0-9]+)")))
          << calls;
      EXPECT_TRUE(std::regex_search(std::string(folderOpen.suffix()),
                                    std::regex("fsync\\(" + folderOpen[1].str() + "\\) += 0")))
          << calls;
    }
  }
}

// A run without /proc to link unnamed files in uses a stand-in name,
// which a SIGKILL leaves behind; the next run writing into that folder
// removes it, since its process is gone, and leaves every other file: a
// live process's stand-in, and names that only look alike.
TEST(OutputFile, TheNextRunRemovesStandInsOfKilledRuns) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers read their options and leak reports from /proc";
#endif
  std::string folder = TemporaryFolder();
  std::string live = ".particles-" + std::to_string(getpid()) + "-live00.tmp";
  for (const std::string& name : {live, std::string(".particles-x-1"), std::string(".particles-")}) {
    WriteText(folder + "/" + name, "keep");
  }
  ChildProcess killed({.args = {"--display", "headless", "--fps", "200", "--record", folder + "/run.gif"},
                       .prepare = WithoutProc});
  // The recording's stand-in, once it holds a part of the GIF: before the
  // run, the check that the target can be written makes a stand-in of its
  // own and removes it at once, which a loaded machine may let us see.
  std::string standIn;
  for (int waited = 0; standIn.empty() && waited < 20000 && killed.Running(); waited += 10) {
    for (const std::string& name : FolderEntries(folder)) {
      std::error_code unread;
      if (name.starts_with(".particles-" + std::to_string(killed.Pid()) + "-") &&
          std::filesystem::file_size(folder + "/" + name, unread) > 0 && !unread) {
        standIn = name;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (standIn.empty() && killed.Wait().status == kNoMountNamespace) {
    GTEST_SKIP() << "no mount namespace to be had (needs root)";
  }
  ASSERT_FALSE(standIn.empty()) << "no stand-in named with the process id";
  killed.Signal(SIGKILL);
  killed.Wait();
  EXPECT_TRUE(FileExists(folder + "/" + standIn));

  Outcome next = RunProgram(RunWriting("--dump", folder + "/end.png"));
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(FolderEntries(folder),
            (std::vector<std::string>{".particles-", live, ".particles-x-1", "end.png"}));
}

// Standard output, any other name of an open descriptor, a FIFO and a
// character device are written into as they are: what the shell wrote
// there before and after stays, in order, and a pipe gets the bytes.
TEST(OutputFile, AStreamOrAnOpenDescriptorIsWrittenIntoAsItIs) {
  struct Case {
    const char* name;
    const char* script;  // runs the program as "$@"; $F is the file to read back
    const char* target;  // the output's name; FIFO: a FIFO beside $F
    const char* before;  // what $F holds before the output
    bool fps;            // the FPS line follows it
  };
  const Case cases[] = {
      {"redirect", "{ echo header; \"$@\"; echo after; } > \"$F\"", "/dev/stdout", "header\n", true},
      {"append", "echo earlier > \"$F\"; \"$@\" >> \"$F\"; echo after >> \"$F\"", "/dev/stdout", "earlier\n",
       true},
      {"pipe", "{ echo header; \"$@\"; echo after; } | cat > \"$F\"", "/dev/stdout", "header\n", true},
      {"/dev/fd/N", "echo earlier > \"$F\"; \"$@\" 3>> \"$F\" > /dev/null; echo after >> \"$F\"", "/dev/fd/3",
       "earlier\n", false},
      {"/proc/self/fd/N", "echo earlier > \"$F\"; \"$@\" 3>> \"$F\" > /dev/null; echo after >> \"$F\"",
       "/proc/self/fd/3", "earlier\n", false},
      {"FIFO", "echo earlier > \"$F\"; { cat \"$F.fifo\"; echo after; } >> \"$F\" & \"$@\" > /dev/null; wait",
       "FIFO", "earlier\n", false},
  };
  for (const char* option : kOutputs) {
    std::string folder = TemporaryFolder();
    std::string refPath = folder + "/" + OutputName(option, "ref");
    ASSERT_EQ(RunProgram(RunWriting(option, refPath)).status, 0);
    std::string ref = FileText(refPath);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " into " + c.name);
      std::string file = folder + "/" + std::to_string(&c - cases);
      std::string target = c.target;
      if (target == "FIFO") {
        target = file + ".fifo";
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
      }
      if (option == std::string("--record")) {
        // A recording's name ends in .gif: a link so named leads there.
        std::string link = file + ".gif";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        target = link;
      }
      std::vector<std::string> args = {"-c", std::string("set -e; ") + c.script, "sh", PARTICLES_BINARY};
      for (const std::string& arg : RunWriting(option, target)) {
        args.push_back(arg);
      }
      Outcome outcome = RunChild({.args = args, .program = "sh", .env = {"F=" + file}});
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      std::string text = FileText(file);
      std::string start = c.before + ref;
      ASSERT_TRUE(text.starts_with(start))
          << "not what came before, then the output: " << text.size() << " bytes";
      std::regex end(c.fps ? "FPS: [0-9]+\nafter\n" : "after\n");
      EXPECT_TRUE(std::regex_match(text.substr(start.size()), end)) << text.substr(start.size());
    }
  }
  // A device is written to, and stays the device.
  std::string link = TemporaryFolder() + "/null.gif";
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  for (const char* option : kOutputs) {
    Outcome outcome = RunProgram(RunWriting(option, option == std::string("--record") ? link : "/dev/null"));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
  }
}

// The clean-up before an output removes only names exactly as a run makes
// them for its stand-ins, and only regular files of this user whose process
// is gone; a user's own files that merely look alike stay, wherever unnamed
// files work or not.
TEST(OutputFile, TheCleanUpRemovesOnlyStandInsOfRunsThatAreGone) {
  pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  std::string dead = ".particles-" + std::to_string(gone) + "-";
  std::vector<std::string> removed = {dead + "Ab3xQ9.tmp", dead + "7.tmp"};
  std::vector<std::string> kept = {".particles-12345678-notes.txt", ".particles-2024-backup",
                                   ".particles-4194303-ABCDEF",     ".particles-99999999-",
                                   dead + "Ab3xQ9",                 dead + "Ab3xQ.tmp",
                                   dead + "Ab3xQ99.tmp",            dead + "100.tmp",
                                   dead + "07.tmp",
                                   ".particles-0" + dead.substr(std::strlen(".particles-")) + "7.tmp"};
  std::string folder = TemporaryFolder();
  for (const std::string& name : removed) {
    WriteText(folder + "/" + name, "left by a killed run");
  }
  for (const std::string& name : kept) {
    WriteText(folder + "/" + name, "keep");
  }
  // Named as a stand-in, but not a regular file of this user.
  std::vector<std::string> notFiles = {dead + "Folder.tmp", dead + "Linked.tmp"};
  ASSERT_EQ(mkdir((folder + "/" + notFiles[0]).c_str(), 0700), 0);
  ASSERT_EQ(symlink("notes", (folder + "/" + notFiles[1]).c_str()), 0);
  if (geteuid() == 0) {
    notFiles.push_back(dead + "Others.tmp");
    WriteText(folder + "/" + notFiles.back(), "another user's");
    ASSERT_EQ(chown((folder + "/" + notFiles.back()).c_str(), 12345, 12345), 0);
  }
  Outcome outcome = RunProgram(RunWriting("--dump", folder + "/end.png"));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), notFiles.begin(), notFiles.end());
  expected.push_back("end.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(folder), expected);
}

// Where unnamed files cannot be linked in (here: no /proc, in a mount
// namespace of the run's own), a hidden stand-in name does their work:
// short, so that a name of 255 bytes still works, and the replaced file
// keeps its mode all the same.
TEST(OutputFile, WithoutUnnamedFilesAStandInNameWorksAsWell) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers read their options and leak reports from /proc";
#endif
  for (const char* option : kOutputs) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(option) + (existing ? " replaced" : " new"));
      std::string folder = TemporaryFolder();
      std::string name = OutputName(option, std::string(255, 'n'));
      std::string target = folder + "/" + name;
      if (existing) {
        WriteText(target, "old");
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
      }
      Outcome outcome = RunChild({.args = RunWriting(option, target), .prepare = WithoutProc});
      if (outcome.status == kNoMountNamespace) {
        GTEST_SKIP() << "no mount namespace to be had (needs root)";
      }
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_TRUE(LooksWritten(option, target));
      mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(StatOf(target).st_mode & 07777, existing ? 0640u : 0666u & ~mask);
      EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
    }
  }
}
