// The real vormel-map with outputs that are descriptors and standard output that goes nowhere:
// an output named /dev/stdout (or /dev/fd/N, /proc/self/fd/N, a link to one) is written through
// the descriptor, so an appending redirect keeps what its file held and a pipe gets the bytes,
// with the report on standard error; a pipe whose reader is gone gives the documented exit
// status instead of a death by SIGPIPE.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_run.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"

extern char** environ;

namespace vormel {
namespace {

using test::Contains;
using test::ReadFile;
using test::ReadTextFile;
using test::RunVormelMap;
using test::WriteFile;

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

std::vector<uint8_t> Concat(std::vector<uint8_t> First, const std::vector<uint8_t>& Second) {
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

// The demo ROM and its tiles, a planes file with one cell changed, and a patch between the two
// ROMs: the inputs of every command that writes one file.
class StreamOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunVormelMap({"demo", Dir.Path()}).Code, 0);
        Rom = Dir.File("demo.smc");
        Tiles = Dir.File("graphics.bin");
        ASSERT_EQ(RunVormelMap({"dump", Rom, "-o", Dir.File("planes.bin")}).Code, 0);
        std::vector<uint8_t> Planes = ReadFile(Dir.File("planes.bin"));
        Planes[100] ^= 0x21;
        WriteFile(Dir.File("edited-planes.bin"), Planes);
        WriteFile(Dir.File("edited.smc"), ReadFile(Rom));
        ASSERT_EQ(
            RunVormelMap({"write", Dir.File("edited.smc"), Dir.File("edited-planes.bin")}).Code, 0);
        ASSERT_EQ(
            RunVormelMap({"patch", Rom, Dir.File("edited.smc"), "-o", Dir.File("e.bps")}).Code, 0);
    }

    // Runs the program through the shell, standard error to err.txt; Redirects are the shell's
    // (">>log.txt"). Arguments hold no spaces.
    int RunShell(const std::string& Arguments, const std::string& Redirects) {
        const std::string Command = "cd '" + Dir.Path() + "' && '" VORMEL_MAP_BINARY "' " +
                                    Arguments + " 2>>err.txt " + Redirects;
        const int Status = std::system(Command.c_str());
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }

    test::TTempDir Dir;
    std::string Rom;
    std::string Tiles;
};

// Runs the program with standard output on a pipe whose reading end is already closed, and with
// SIGPIPE at its default action whatever the test runner has, as after "| true". Standard error
// goes to ErrFile. Returns the exit status, or 128 + the signal that ended it.
int RunIntoClosedPipe(std::vector<std::string> Arguments, const std::string& ErrFile) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return -1;
    ::close(Pipe[0]);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Default;
    sigemptyset(&Default);
    sigaddset(&Default, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributes, &Default);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
    Arguments.insert(Arguments.begin(), VORMEL_MAP_BINARY);
    std::vector<char*> Argv;
    for (std::string& Word : Arguments) Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    pid_t Child = -1;
    const int Spawned =
        posix_spawn(&Child, VORMEL_MAP_BINARY, &Actions, &Attributes, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
    ::close(Pipe[1]);
    if (Spawned != 0) return -1;
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Every command that writes one file, to a name that stands for standard output, appended to a
// log: the log keeps its earlier lines and then holds exactly the bytes the command writes to a
// regular file; the report is on standard error.
TEST_F(StreamOutput, StandardOutputAppendsToTheRedirectedFileForEveryCommand) {
    const std::vector<std::vector<std::string>> Commands = {
        {"dump", Rom},
        {"encode", Dir.File("planes.bin")},
        {"import", "map.tmx"},
        {"graphics", "to-4bpp", Tiles},
        {"graphics", "to-png", Tiles, "--rom", Rom},
        {"graphics", "from-vram", Tiles, "--base", "0"},
        {"strip-header", Rom, "--force"},
        {"add-header", Dir.File("stripped.sfc")},
        {"patch", Rom, Dir.File("edited.smc"), "--format", "bps"},
        {"apply", Rom, Dir.File("e.bps")},
    };
    ASSERT_EQ(RunVormelMap({"export", Rom, "--graphics", Tiles, "-o", Dir.File("map.tmx")}).Code,
              0);
    ASSERT_EQ(RunVormelMap({"strip-header", Rom, "-o", Dir.File("stripped.sfc")}).Code, 0);
    for (const std::vector<std::string>& Command : Commands) {
        std::string Words;
        for (const std::string& Word : Command) Words += Word + " ";
        SCOPED_TRACE(Words);
        std::vector<std::string> ToFile = Command;
        ToFile.insert(ToFile.end(), {"-o", Dir.File("expected.out")});
        // import reads map.tmx beside it, from the test's folder.
        if (Command[0] == "import") ToFile[1] = Dir.File("map.tmx");
        test::TCommandRun Expected = RunVormelMap(ToFile);
        ASSERT_EQ(Expected.Code, 0) << Expected.Err;
        WriteFile(Dir.File("log.txt"), Bytes("earlier line\n"));
        WriteFile(Dir.File("err.txt"), {});
        EXPECT_EQ(RunShell(Words + "-o /dev/stdout", ">>log.txt"), 0)
            << ReadTextFile(Dir.File("err.txt"));
        EXPECT_TRUE(ReadFile(Dir.File("log.txt")) ==
                    Concat(Bytes("earlier line\n"), ReadFile(Dir.File("expected.out"))));
        EXPECT_TRUE(Contains(ReadTextFile(Dir.File("err.txt")), "/dev/stdout"))
            << ReadTextFile(Dir.File("err.txt"));
    }
}

// The names of a descriptor, each appended to through its own redirect; the report goes to
// whichever standard stream the output does not take.
TEST_F(StreamOutput, EveryNameOfADescriptorIsWrittenThroughIt) {
    ASSERT_EQ(::symlink("/dev/stdout", Dir.File("out.lnk").c_str()), 0);
    ASSERT_EQ(::symlink("out.lnk", Dir.File("chain.lnk").c_str()), 0);
    struct Case {
        const char* Name;
        const char* Redirects;  // the log is appended to; standard output otherwise to out.txt
        bool ReportOnStderr;
    };
    const Case Cases[] = {
        {"/dev/stdout", ">>log.txt", true},
        {"/dev/fd/1", ">>log.txt", true},
        {"/proc/self/fd/1", ">>log.txt", true},
        {"out.lnk", ">>log.txt", true},
        {"chain.lnk", ">>log.txt", true},
        {"/dev/fd/3", "3>>log.txt >out.txt", false},
        {"/proc/self/fd/3", "3>>log.txt >out.txt", false},
        // Another number for standard output's own file is standard output too.
        {"/dev/fd/3", ">>log.txt 3>&1", true},
        {"/dev/stderr", "2>>log.txt >out.txt", false},
    };
    ASSERT_EQ(RunVormelMap({"graphics", "to-4bpp", Tiles, "-o", Dir.File("expected.out")}).Code, 0);
    const std::vector<uint8_t> Expected =
        Concat(Bytes("earlier line\n"), ReadFile(Dir.File("expected.out")));
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + " " + C.Redirects);
        WriteFile(Dir.File("log.txt"), Bytes("earlier line\n"));
        WriteFile(Dir.File("out.txt"), {});
        WriteFile(Dir.File("err.txt"), {});
        const bool ToStderr = std::string(C.Name) == "/dev/stderr";
        // The log is standard error itself there, so the shell must not send err.txt over it.
        const std::string Command =
            "cd '" + Dir.Path() + "' && '" VORMEL_MAP_BINARY "' graphics to-4bpp graphics.bin -o " +
            C.Name + " " + C.Redirects + (ToStderr ? "" : " 2>>err.txt");
        const int Status = std::system(Command.c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 0) << ReadTextFile(Dir.File("err.txt"));
        if (ToStderr) {
            EXPECT_EQ(ReadTextFile(Dir.File("out.txt")).rfind("Wrote /dev/stderr", 0), 0u);
            EXPECT_TRUE(ReadFile(Dir.File("log.txt")) == Expected);
            continue;
        }
        EXPECT_TRUE(ReadFile(Dir.File("log.txt")) == Expected);
        const std::string Report = ReadTextFile(Dir.File(C.ReportOnStderr ? "err.txt" : "out.txt"));
        EXPECT_TRUE(Contains(Report, std::string("Wrote ") + C.Name)) << Report;
        EXPECT_TRUE(test::PathExists(Dir.File("out.lnk")));
    }
}

TEST_F(StreamOutput, APipeGetsTheBytes) {
    ASSERT_EQ(RunVormelMap({"graphics", "to-4bpp", Tiles, "-o", Dir.File("expected.out")}).Code, 0);
    EXPECT_EQ(RunShell("graphics to-4bpp graphics.bin -o /dev/stdout", "| cat >piped.bin"), 0);
    EXPECT_TRUE(ReadFile(Dir.File("piped.bin")) == ReadFile(Dir.File("expected.out")));
    EXPECT_TRUE(Contains(ReadTextFile(Dir.File("err.txt")), "Wrote /dev/stdout"));
    // Nothing in the folder took the output's place.
    EXPECT_FALSE(test::PathExists(Dir.File("stdout")));
}

// Standard output on a pipe nobody reads: a command that wrote its files exits 3, one that wrote
// nothing 1, and an output through the pipe itself is a failed write (1), never SIGPIPE's 141.
TEST_F(StreamOutput, AClosedPipeGivesTheDocumentedExitStatus) {
    const std::vector<uint8_t> Before = ReadFile(Rom);
    struct Case {
        std::vector<std::string> Arguments;
        int Code;
        const char* InErr;
    };
    const Case Cases[] = {
        {{"write", Rom, Dir.File("edited-planes.bin")}, 3, "the files were written"},
        {{"dump", Rom, "-o", Dir.File("dump.bin")}, 3, "the files were written"},
        {{"info", Rom}, 1, "cannot write to standard output"},
        {{"checksum", Rom}, 1, "cannot write to standard output"},
        {{"--help"}, 1, "cannot write to standard output"},
        {{"graphics", "to-4bpp", Tiles, "-o", "/dev/stdout"}, 1, "Broken pipe"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Arguments[0]);
        EXPECT_EQ(RunIntoClosedPipe(C.Arguments, Dir.File("err.txt")), C.Code);
        EXPECT_TRUE(Contains(ReadTextFile(Dir.File("err.txt")), C.InErr))
            << ReadTextFile(Dir.File("err.txt"));
    }
    EXPECT_FALSE(ReadFile(Rom) == Before) << "the save was not written";
    EXPECT_EQ(ReadFile(Dir.File("dump.bin")).size(), 16384u);

    // Commands that write files but found nothing to write this time.
    ASSERT_EQ(RunVormelMap({"checksum", Rom, "--fix"}).Code, ExitDone);
    const std::vector<uint8_t> Fixed = ReadFile(Rom);
    const Case NothingToWrite[] = {
        {{"checksum", Rom, "--fix"}, 1, "cannot write to standard output"},
        {{"recover", Rom}, 1, "cannot write to standard output"},
    };
    for (const Case& C : NothingToWrite) {
        SCOPED_TRACE(C.Arguments[0]);
        EXPECT_EQ(RunIntoClosedPipe(C.Arguments, Dir.File("err.txt")), C.Code);
        EXPECT_EQ(ReadTextFile(Dir.File("err.txt")), std::string("vormel-map: ") + C.InErr + "\n");
        EXPECT_EQ(RunVormelMap(C.Arguments).Code, ExitDone);
    }
    EXPECT_TRUE(ReadFile(Rom) == Fixed);
}

// An output descriptor that cannot take the bytes is refused with its number and the reason.
TEST_F(StreamOutput, AClosedOrReadOnlyDescriptorIsRefused) {
    struct Case {
        const char* Name;
        const char* Redirects;
        const char* InErr;
    };
    const Case Cases[] = {
        {"/dev/fd/7", "", "(descriptor 7): it is not open. Nothing was written."},
        {"/dev/fd/3", "3<planes.bin", "(descriptor 3): it is open for reading only."},
        {"/dev/stdout", ">&-", "(descriptor 1): it is open for reading only."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFile(Dir.File("err.txt"), {});
        EXPECT_EQ(RunShell(std::string("graphics to-4bpp graphics.bin -o ") + C.Name, C.Redirects),
                  1);
        EXPECT_TRUE(Contains(ReadTextFile(Dir.File("err.txt")), C.InErr))
            << ReadTextFile(Dir.File("err.txt"));
    }
    EXPECT_EQ(ReadFile(Tiles).size(), 65536u);
}

}  // namespace
}  // namespace vormel
