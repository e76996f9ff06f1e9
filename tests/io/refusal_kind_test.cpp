// The writer's refusals as it returns them: the problem names the file and what failed, the kind
// says what the refusal left as it was, and the closing sentence of that kind is no part of the
// problem: RefusalText adds it, once and last, where the message leaves the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "injected_failures.h"
#include "io/descriptor_output.h"
#include "io/durable_write.h"
#include "support/backup_copies.h"
#include "support/rom_builder.h"
#include "support/temp_dir.h"
#include "text/refusal_text.h"

namespace vormel {
namespace {

using test::TInjected;
using test::TTempDir;
using test::WriteFile;

const std::vector<uint8_t> Old{1, 2, 3};
const std::vector<uint8_t> New{4, 5};

// The file that OverwriteAtStep writes over at the step "wrote-temporary", as another program
// would while a save runs.
std::string& ChangedByOther() {
    static std::string Name;
    return Name;
}

int OverwriteAtStep(const char* Step) {
    if (std::string(Step) == "wrote-temporary") WriteFile(ChangedByOther(), {9, 9, 9});
    return 0;
}

TEST(WriterRefusal, CarriesItsKindAndNoClosingSentenceInItsProblem) {
    struct Case {
        const char* Name;
        // Refuses a write in the folder Dir, which holds map.smc (Old).
        std::function<Status(const std::string& Dir)> Write;
        // The message as it is shown, up to its closing sentence.
        std::function<std::string(const std::string& Dir)> Shown;
        TRefusalKind Kind;
        const char* Hint = "";  // how the hint starts, when there is one
    };
    const Case Cases[] = {
        {"an output into a folder that does not exist",
         [](const std::string& Dir) { return WriteOutputFile(Dir + "/none/out.bin", New); },
         [](const std::string& Dir) {
             return "Cannot write file " + Dir + "/none/out.bin: the folder " + Dir +
                    "/none does not exist.";
         },
         TRefusalKind::NothingWritten},
        {"an output whose replacement fails",
         [](const std::string& Dir) {
             TInjected Failing({{"replace", EIO}});
             return WriteOutputFile(Dir + "/map.smc", New);
         },
         [](const std::string& Dir) {
             return "Cannot write file " + Dir +
                    "/map.smc: replacing the file failed: Input/output error.";
         },
         TRefusalKind::NothingWritten},
        {"a rewrite whose replacement fails",
         [](const std::string& Dir) {
             TInjected Failing({{"replace", EIO}});
             return ReplaceFileContents(Dir + "/map.smc", New, "map.smc");
         },
         [](const std::string&) {
             return std::string(
                 "Cannot save \"map.smc\": replacing the file failed: "
                 "Input/output error.");
         },
         TRefusalKind::FileUnchanged},
        {"a rewrite of a symbolic link",
         [](const std::string& Dir) {
             ::symlink("map.smc", (Dir + "/link.smc").c_str());
             return ReplaceFileContents(Dir + "/link.smc", New, "link.smc");
         },
         [](const std::string& Dir) {
             return "Cannot save \"link.smc\": " + Dir +
                    "/link.smc is a symbolic link, not the file it leads to.";
         },
         TRefusalKind::FileUnchanged},
        // The file may be torn: a rewrite does not call it unchanged either.
        {"a rewrite beside the backup of an interrupted save",
         [](const std::string& Dir) {
             test::WriteBackupCopy(Dir + "/.map.smc.backup-AAAAAA", Dir + "/map.smc", New);
             return ReplaceFileContents(Dir + "/map.smc", New, "map.smc");
         },
         [](const std::string& Dir) {
             return "Cannot save \"map.smc\": an earlier save of it was interrupted, and its "
                    "backup copy " +
                    Dir +
                    "/.map.smc.backup-AAAAAA holds the contents the file had before; the file "
                    "itself may be torn. Check it, then run 'vormel-map recover map.smc' to put "
                    "the backup back, or 'vormel-map recover map.smc --discard' to remove the "
                    "backup.";
         },
         TRefusalKind::NothingWritten, "Check it, then run "},
        {"a stream open for reading only",
         [](const std::string& Dir) {
             const int Fd = ::open((Dir + "/map.smc").c_str(), O_RDONLY | O_CLOEXEC);
             Status Written = WriteToDescriptor(Fd, "/dev/fd/" + std::to_string(Fd), New);
             ::close(Fd);
             return Written;
         },
         [](const std::string&) { return std::string("it is open for reading only."); },
         TRefusalKind::NothingWritten},
        // Said within its one sentence, so plain: the words stay those users know.
        {"a rewrite of a file another program changed meanwhile",
         [](const std::string& Dir) {
             ChangedByOther() = Dir + "/map.smc";
             const TWriteStepHook Saved = SetWriteStepHook(&OverwriteAtStep);
             Status Written = ReplaceFileContents(Dir + "/map.smc", New, "map.smc");
             SetWriteStepHook(Saved);
             return Written;
         },
         [](const std::string&) {
             return std::string(
                 "Cannot save \"map.smc\": the file changed while it was being "
                 "saved; nothing was written.");
         },
         TRefusalKind::Plain},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        WriteFile(Dir.File("map.smc"), Old);
        const Status Written = C.Write(Dir.Path());
        ASSERT_FALSE(Written);
        const Error& Refused = Written.failure();
        EXPECT_EQ(Refused.Message.rfind("Cannot ", 0), 0u) << Refused.Message;
        EXPECT_EQ(Refused.Kind, C.Kind);
        EXPECT_TRUE(Refused.Hint.starts_with(C.Hint)) << Refused.Hint;
        EXPECT_EQ(Refused.Hint.empty(), *C.Hint == '\0') << Refused.Hint;
        for (TRefusalKind Said : {TRefusalKind::NothingWritten, TRefusalKind::FileUnchanged,
                                  TRefusalKind::NothingLoaded}) {
            EXPECT_EQ(Refused.Message.find(ClosingSentence(Said)), std::string::npos)
                << Refused.Message;
            EXPECT_EQ(Refused.Hint.find(ClosingSentence(Said)), std::string::npos) << Refused.Hint;
        }
        const std::string Closing(ClosingSentence(C.Kind));
        const std::string Shown = RefusalText(Refused);
        EXPECT_TRUE(Shown.ends_with(Closing.empty() ? C.Shown(Dir.Path())
                                                    : C.Shown(Dir.Path()) + " " + Closing))
            << Shown;
    }
}

}  // namespace
}  // namespace vormel
