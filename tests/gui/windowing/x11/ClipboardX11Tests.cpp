// The system clipboard over the X server, with another program (xclip) on the
// other side: what we set it reads, what it sets we read, large blocks in pieces,
// owner changes counted, and what a hostile owner offers refused.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/gui/windowing/ClipboardCases.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

// After the test framework: X's macros clash with its names.
#include "gui/windowing/x11/X11Clipboard.h"

namespace Wexel::GUI::Testing {
namespace {

// Exchanges data between the process's own clipboard and xclip run as a child process, in both
// directions. Our side has to answer selection requests while xclip runs, so the child's pipes are
// served from inside the pumped event loop and never waited on. Tests put data up and read it
// through xclip, or let xclip take the selection and read through the clipboard object. That
// object and its limits outlive a test, so both are put back at the end of each one.
class ClipboardX11 : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip in the base set-up returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    if (access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed";
    ASSERT_NE(GetX11Clipboard(), nullptr);
  }
  void TearDown() override {
    // Taking the selection back ends any xclip still serving it.
    System::CClipboard::Instance().Clear();
    Settle();
    // Tear-down also runs after a skipped set-up, when there may be no clipboard object. The
    // limits go back because one test lowers them on the shared object.
    if (GetX11Clipboard() != nullptr) GetX11Clipboard()->SetLimits(64ull << 20, 2000);
    X11Test::TearDown();
  }

  // Runs the program with the input on its standard input while our loop serves the
  // selection; its standard output comes back. The program is ours to wait for.
  // Without output wanted, its standard output is /dev/null: a program that leaves a
  // child behind to serve the selection (xclip -i) ends when its parent does.
  std::string Run(const std::vector<std::string>& argv, const std::string& input = "", bool output = true) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "<pipe>";
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      if (output) {
        dup2(out[1], 1);
      } else {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
      }
      // While the child held this write end itself, it would never see the end of its own input.
      close(in[1]);
      close(out[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // Reached only if exec fails. _exit leaves the exit handlers and stdio buffers copied from
      // the parent alone.
      _exit(127);
    }
    close(in[0]);
    // As long as we held a write end too, reading the output would never reach its end.
    close(out[1]);
    // A blocking write or read would stop our loop while xclip waits for that loop to hand over
    // the selection: neither would move again.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
      close(in[1]);
      in[1] = -1;
    }
    std::string result;
    // With no output wanted, eof starts true, so only the exit is awaited.
    bool exited = false, eof = !output;
    int status = 0;
    Pump([&] {
      if (in[1] >= 0) {
        const ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // Closing the pipe is what tells the program its input is complete; -1 keeps later rounds
        // from writing or closing again.
        if (written == input.size()) {
          close(in[1]);
          in[1] = -1;
        }
      }
      char buffer[65536];
      for (ssize_t n; !eof && (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        result.append(buffer, static_cast<std::size_t>(n));
      }
      // The loop above stops both on a pipe empty for now and on a finished one. A hang-up
      // together with a read of zero bytes marks the finished one.
      if (!eof) {
        pollfd p{out[0], POLLIN, 0};
        eof = poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0 && read(out[0], buffer, 1) == 0;
      }
      // Once reaped, the pid is no longer ours to wait for, hence the guard.
      if (!exited) exited = waitpid(pid, &status, WNOHANG) == pid;
      // Exit alone is not enough: the last output can still lie in the pipe.
      return exited && eof;
    });
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    // The pump gave up first. Killing and then reaping leaves no process behind, and the caller
    // gets whatever output had arrived.
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    return result;
  }
  std::string XclipOut(const char* target) {
    return Run({"xclip", "-o", "-selection", "clipboard", "-t", target});
  }
  // Returns once the new xclip holds the selection: its parent exits before that.
  void XclipIn(const char* target, const std::string& data) {
    const Atom selection = XInternAtom(user, "CLIPBOARD", False);
    // Read before the program starts, so that the new owner can be told from an earlier xclip or
    // from us.
    const Window before = XGetSelectionOwner(user, selection);
    Run({"xclip", "-i", "-selection", "clipboard", "-t", target}, data, false);
    EXPECT_TRUE(Pump([&] {
      const Window now = XGetSelectionOwner(user, selection);
      return now != before && now != None;
    }));
    Settle();
  }
  // Returns void because ASSERT_TRUE needs it; a failure leaves this helper, not the calling test.
  // The explicit size lets the data hold zero bytes.
  static void Set(const std::string& bytes, const char* format) {
    ASSERT_TRUE(System::CClipboard::Instance().SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                                       format));
  }
  static std::string Utf16(const char* utf8) {
    const std::vector<std::uint8_t> bytes = TextFormatFromUtf8(utf8);
    return {bytes.begin(), bytes.end()};
  }
  System::IClipboard& clipboard = System::CClipboard::Instance();
};

TEST_F(ClipboardX11, OtherProgramsReadWhatWeSet) {
  ASSERT_TRUE(clipboard.Clear());
  // The literal is split because \x9F followed directly by "e" would be read as one longer hex
  // escape.
  Set(Utf16("Gr\xC3\xBC\xC3\x9F"
            "e"),
      System::kClipboardUnicodeTextFormat);
  const std::vector<std::uint8_t> files = FileListFormatFromPaths({"/tmp/a b/x.preset", "/tmp/c"});
  Set({files.begin(), files.end()}, System::kClipboardFileDropFormat);
  // The length is given since the second byte is zero and would end a plain C string after one
  // byte.
  Set(std::string("\x01\x00\xFFraw", 6), "application/x-wexel-test");
  const std::string targets = XclipOut("TARGETS");
  for (const char* target :
       {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "text/uri-list", "application/x-wexel-test"})
    EXPECT_NE(targets.find(target), std::string::npos) << target << " in\n" << targets;
  EXPECT_EQ(XclipOut("UTF8_STRING"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(XclipOut("text/plain;charset=utf-8"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(XclipOut("text/uri-list"), "file:///tmp/a%20b/x.preset\r\nfile:///tmp/c\r\n");
  EXPECT_EQ(XclipOut("application/x-wexel-test"), std::string("\x01\x00\xFFraw", 6));
  // A target we do not hold is refused: xclip prints nothing.
  EXPECT_EQ(XclipOut("image/png"), "");
}

TEST_F(ClipboardX11, WeReadWhatOtherProgramsSet) {
  XclipIn("UTF8_STRING", "caf\xC3\xA9 \xE2\x9C\x93");
  EXPECT_FALSE(GetX11Clipboard()->OwnsSelection());
  EXPECT_TRUE(clipboard.HasFormat(System::kClipboardUnicodeTextFormat));
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardUnicodeTextFormat), Utf16("caf\xC3\xA9 \xE2\x9C\x93"));
  EXPECT_EQ(ListFormats(clipboard), std::vector<std::string>{System::kClipboardUnicodeTextFormat});
  std::string pasted;

  // The line starting with # is a comment and yields no path; %C3%A9 becomes the two bytes of one
  // UTF-8 letter.
  XclipIn("text/uri-list", "# dropped\r\nfile:///tmp/a%20b\r\nfile:///tmp/%C3%A9\r\n");
  const std::vector<std::uint8_t> files = FileListFormatFromPaths({"/tmp/a b", "/tmp/\xC3\xA9"});
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardFileDropFormat), std::string(files.begin(), files.end()));

  XclipIn("application/x-wexel-test", std::string("\x02\x00\x7Fz", 4));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-wexel-test"), std::string("\x02\x00\x7Fz", 4));
  // The text set at the start of the test must not survive a change of owner.
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardUnicodeTextFormat), "<none>");
}

TEST_F(ClipboardX11, FourMegabytesTravelInPiecesBothWays) {
  std::string big(4 << 20, '\0');
  // Neighbouring bytes differ: 0 at i = 0, 221 at i = 1 (7919 >> 3 = 989, low byte 221), 187 at i
  // = 2.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  ASSERT_TRUE(clipboard.Clear());
  Set(big, "application/x-wexel-big");
  const std::string read = XclipOut("application/x-wexel-big");
  EXPECT_EQ(read.size(), big.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes.
  EXPECT_TRUE(read == big);

  // Reversed, so data left from the first direction cannot pass for the second.
  std::reverse(big.begin(), big.end());
  XclipIn("application/x-wexel-big", big);
  const std::string back = ReadFormat(clipboard, "application/x-wexel-big");
  EXPECT_EQ(back.size(), big.size());
  EXPECT_TRUE(back == big);
}

TEST_F(ClipboardX11, SequenceFollowsOwnerChanges) {
  ASSERT_TRUE(clipboard.Clear());
  // Lets our own change be counted first; arriving late, it would pass for xclip's.
  Settle();
  const std::uint32_t ours = clipboard.GetSequenceNumber();
  XclipIn("UTF8_STRING", "theirs");
  EXPECT_TRUE(Pump([&] { return clipboard.GetSequenceNumber() != ours; }));
  const std::uint32_t theirs = clipboard.GetSequenceNumber();
  // Here the selection goes from one foreign owner to another, and that must count too.
  XclipIn("UTF8_STRING", "theirs again");
  EXPECT_TRUE(Pump([&] { return clipboard.GetSequenceNumber() != theirs; }));
}

TEST_F(ClipboardX11, HostileOwnersAreRefused) {
  // One bad escape refuses the whole list, the valid first path included.
  XclipIn("text/uri-list", "file:///tmp/ok\r\nfile:///bad%zz\r\n");
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardFileDropFormat), "<none>");
  // Decoded, %00 would put a zero byte inside the path.
  XclipIn("text/uri-list", "file:///nul%00byte\r\n");
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardFileDropFormat), "<none>");
  // 0xE9 opens a three-byte UTF-8 sequence, but "t" cannot continue it.
  XclipIn("UTF8_STRING", "latin1 \xE9t\xE9");
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardUnicodeTextFormat), "<none>");
  // Oversized, in one piece and in pieces.
  GetX11Clipboard()->SetLimits(64 * 1024, 2000);
  // 102400 bytes against a limit of 65536.
  XclipIn("application/x-wexel-big", std::string(100 * 1024, 'x'));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-wexel-big"), "<none>");
  XclipIn("application/x-wexel-big", std::string(2 << 20, 'y'));
  EXPECT_EQ(ReadFormat(clipboard, "application/x-wexel-big"), "<none>");
  // Still usable afterwards.
  XclipIn("UTF8_STRING", "fine");
  EXPECT_EQ(ReadFormat(clipboard, System::kClipboardUnicodeTextFormat), Utf16("fine"));
}

TEST_F(ClipboardX11, TheCaseTablePassesOverTheServer) { RunClipboardCases(clipboard); }

}  // namespace
}  // namespace Wexel::GUI::Testing
