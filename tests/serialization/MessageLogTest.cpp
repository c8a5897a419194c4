/*
 * Feeds messages to the in-memory and file logs and compares the resulting boxes and files as
 * exact text. A report is chosen by the gravest message: errors first, then warnings, then
 * information, and a load without visible problems adds a success message to the log itself.
 * Further tests cover where a skin's log file may be placed, the conversion of UTF-16 attributes
 * to UTF-8, and logging when memory runs out. The folder test changes an environment variable of
 * the whole process and puts it back at its end.
 */
#include "serialization/MessageLog.h"
#include "serialization/XMLNamedAttributes.h"
#include "testing/AllocCounter.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Wexel::CoreUtilities;
using Wexel::Core::kMessageError;
using Wexel::Core::kMessageInformation;
using Wexel::Core::kMessageWarning;

// Records the boxes instead of showing them.
struct CBoxSink : IMessageBoxes {
  // The texts are copied into strings, so they can be compared after the report call has returned
  // and its own buffers are gone.
  struct Box {
    std::string kind, text, title;
  };
  std::vector<Box> boxes;
  void ShowErrorMessageBox(void*, const char* text, const char* title) override {
    boxes.push_back({"error", text, title});
  }
  void ShowWarningMessageBox(void*, const char* text, const char* title) override {
    boxes.push_back({"warning", text, title});
  }
  void ShowInfoMessageBox(void*, const char* text, const char* title) override {
    boxes.push_back({"info", text, title});
  }
};

// Owns one file in /tmp for the length of a test. The constructor creates it and closes the
// descriptor at once, because the log is given the path and opens the file itself; the destructor
// deletes it.
struct TempFile {
  std::string path;
  TempFile() {
    char name[] = "/tmp/wexel_log_XXXXXX";
    // mkstemp replaces the X characters in place, so name has to be a writable array and path may
    // only be taken from it after this call.
    const int fd = mkstemp(name);
    close(fd);
    path = name;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string Read() const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST(MemMessageLog, CountsRemovesAndKeepsOrder) {
  CMemMessageLog log;
  log.Log(kMessageError, "e1", 0);
  log.Log(kMessageWarning, "w1", 5);
  log.Log(kMessageInformation, "i1", -1);
  log.Log(kMessageError, "e2", 0);
  EXPECT_EQ(log.CountMessages(kMessageError), 2);
  EXPECT_EQ(log.CountAllMessages(), 4);
  // Removing the one warning from e1, w1, i1, e2 closes the gap and leaves the others in the order
  // they were logged.
  log.RemoveMessages(kMessageWarning);
  EXPECT_EQ(log.CountMessages(kMessageWarning), 0);
  ASSERT_EQ(log.GetRecords().size(), 3u);
  EXPECT_STREQ(log.GetRecords()[0].text.CStr(), "e1");
  EXPECT_STREQ(log.GetRecords()[1].text.CStr(), "i1");
  EXPECT_STREQ(log.GetRecords()[2].text.CStr(), "e2");
  log.Clear();
  EXPECT_EQ(log.CountAllMessages(), 0);
}

TEST(MemMessageLog, ErrorReportListsAtMostOneHundredLines) {
  CMemMessageLog log;
  // 150 errors go past the limit of 100 lines in a box.
  for (int i = 0; i < 150; ++i) log.Log(kMessageError, ("bad " + std::to_string(i)).c_str(), 0);
  CBoxSink sink;
  log.ShowReport(sink, nullptr, true, true, "/skins/My Skin/default.xml");
  ASSERT_EQ(sink.boxes.size(), 1u);
  const CBoxSink::Box& box = sink.boxes[0];
  EXPECT_EQ(box.kind, "error");
  EXPECT_EQ(box.title, "WEXML Loading Error");
  // Only the last part of the path appears in the heading, so /skins/My Skin/default.xml is shown
  // as default.xml.
  std::string expected = "There were errors while loading default.xml:";
  // Messages 0 to 99 are listed, and a single closing line stands for the remaining 50.
  for (int i = 0; i < 100; ++i) expected += "\n- error: bad " + std::to_string(i);
  expected += "\nToo many messages emitted, stopping now.";
  EXPECT_EQ(box.text, expected);
}

TEST(MemMessageLog, ReportsByWhatWasLogged) {
  // One row holds the messages in logging order, the two flags and path handed to ShowReport, and
  // the boxes expected. The flags do more than hide lines: a lone warning that is hidden gives no
  // box at all and counts as success. Errors are listed even with both flags off.
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> messages;
    bool warnings, information;
    const char* path;
    std::vector<std::string> boxes;  // "kind|title|text"
  } cases[] = {
      {"errors with everything shown",
       {{kMessageWarning, "w"}, {kMessageError, "e"}, {kMessageInformation, "i"}},
       true,
       true,
       "skins\\a.xml",
       {"error|WEXML Loading Error|There were errors while loading a.xml:\n- warning: w\n- error: e\n- info: "
        "i"}},
      {"errors only",
       {{kMessageWarning, "w"}, {kMessageError, "e"}, {kMessageInformation, "i"}},
       false,
       false,
       "",
       {"error|WEXML Loading Error|There were errors while loading the skin:\n- error: e"}},
      {"warnings",
       {{kMessageWarning, "w"}, {kMessageInformation, "i"}},
       true,
       true,
       "/x/b.xml",
       {"warning|WEXML Warning|There were warnings while loading b.xml:\n- warning: w\n- info: i"}},
      {"warnings hidden behave as success", {{kMessageWarning, "w"}}, false, false, "/x/b.xml", {}},
      {"information hidden", {{kMessageInformation, "i"}}, true, false, "/x/b.xml", {}},
      {"information shown",
       {{kMessageInformation, "i"}},
       true,
       true,
       "/x/b.xml",
       {"info|WEXML Info|Information logged while loading b.xml:\n- i\n- Skin loading successful"}},
  };
  for (const Case& c : cases) {
    CMemMessageLog log;
    for (auto [type, text] : c.messages) log.Log(type, text, 0);
    CBoxSink sink;
    log.ShowReport(sink, nullptr, c.warnings, c.information, c.path);
    std::vector<std::string> got;
    // Joining the fields lets one comparison check the number of boxes, their order and their
    // content.
    for (const auto& b : sink.boxes) got.push_back(b.kind + "|" + b.title + "|" + b.text);
    EXPECT_EQ(got, c.boxes) << c.name;
    // A row counts as a success when it expects no box or an info box; rfind from position 0 is a
    // test for the prefix. In these rows ShowReport must also have appended its success message,
    // so reporting changes the log it reports on.
    const bool success = c.boxes.empty() || c.boxes[0].rfind("info", 0) == 0;
    if (success) {
      EXPECT_STREQ(log.GetRecords().back().text.CStr(), "Skin loading successful") << c.name;
    }
  }
}

TEST(MemMessageLog, FileReports) {
  {
    CMemMessageLog log;
    log.Log(kMessageInformation, "i", 0);
    log.Log(kMessageError, "e", 0);
    log.Log(kMessageWarning, "w", 0);
    TempFile file;
    // Both flags are off, yet the file lists all three messages in logging order and without a
    // severity prefix. The box report would have dropped the information and the warning.
    log.WriteReportToFile(file.path.c_str(), false, false, "");
    EXPECT_EQ(file.Read(), "There were errors while loading the WEXML file:\ni\ne\nw\n");
  }
  {
    CMemMessageLog log;
    log.Log(kMessageWarning, "w", 0);
    log.Log(kMessageInformation, "i", 0);
    TempFile file;
    log.WriteReportToFile(file.path.c_str(), true, false, "");
    EXPECT_EQ(file.Read(), "There were warnings while loading the skin:\nw\ni\n");
  }
  {
    CMemMessageLog log;
    log.Log(kMessageInformation, "i", 0);
    TempFile file;
    // Information alone gets no heading. The success message added by the report is written as the
    // last line.
    log.WriteReportToFile(file.path.c_str(), true, true, "/s/c.xml");
    EXPECT_EQ(file.Read(), "i\nSkin loading successful\n");
  }
  // The next two calls carry no expectation: they pass by returning normally when the file cannot
  // be opened or the path is null.
  CMemMessageLog log;
  log.Log(kMessageError, "e", 0);
  log.WriteReportToFile("/nonexistent/dir/log.txt", true, true, "");  // silent
  log.WriteReportToFile(nullptr, true, true, "");
}

TEST(FileMessageLog, LinesAndFlags) {
  TempFile file;
  {
    // The inner scope destroys the log before the file is read, so lines it may still be buffering
    // are on disk by then.
    CFileMessageLog log(file.path.c_str());
    log.Log(kMessageWarning, "first", 0);
    log.Log(kMessageInformation, "second", 3);
    // The last message follows the newest entry, while the warning flag stays set after later
    // information.
    EXPECT_STREQ(log.GetLastMessage(), "second");
    EXPECT_TRUE(log.HasWarnings());
    EXPECT_FALSE(log.HasErrors());
  }
  EXPECT_EQ(file.Read(), "first\nsecond\n");
}

// A log file path from a skin lands inside the user's data folder, whatever it says.
TEST(MemMessageLog, SkinLogFilesStayInTheUsersDataFolder) {
  char rootName[] = "/tmp/wexel_skinlog_XXXXXX";
  ASSERT_NE(mkdtemp(rootName), nullptr);
  const std::string root = rootName;
  const char* oldData = std::getenv("XDG_DATA_HOME");
  // Changing the variable can invalidate the pointer from getenv, so the text is copied first.
  // Later oldData only tells whether the variable was set.
  const std::string saved = oldData ? oldData : "";
  // Points the user's data folder into the temporary root, which keeps the test away from the real
  // one.
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  const std::string data = root + "/data";
  // An accepted path is always placed below the data folder: /etc/skin.log becomes
  // data/etc/skin.log, and C:\Logs\skin.log loses its drive and becomes data/Logs/skin.log. The
  // refused rows contain .., lack a file name or include a line break.
  struct Case {
    const char* skinPath;
    const char* resolved;  // null: refused
  } cases[] = {
      {"skin.log", "/skin.log"},
      {"logs/skin.log", "/logs/skin.log"},
      {"./logs//skin.log", "/logs/skin.log"},
      {"/etc/skin.log", "/etc/skin.log"},
      {"C:\\Logs\\skin.log", "/Logs/skin.log"},
      {"../skin.log", nullptr},
      {"logs/../../skin.log", nullptr},
      {"..\\skin.log", nullptr},
      {"logs/", nullptr},
      {"/", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
      {"bad\nname.log", nullptr},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message. The null row needs a substitute text.
    SCOPED_TRACE(c.skinPath ? c.skinPath : "(null)");
    Wexel::Core::CCharString path;
    const bool accepted = ResolveSkinLogFilePath(c.skinPath, path);
    EXPECT_EQ(accepted, c.resolved != nullptr);
    if (accepted && c.resolved) {
      EXPECT_EQ(std::string(path.CStr()), data + c.resolved);
    }
  }
  CMemMessageLog log;
  log.Log(kMessageError, "e", 0);
  // Neither the data folder nor reports exists yet, so the call has to create both before it can
  // write.
  EXPECT_TRUE(log.WriteReportToSkinLogFile("reports/last.log", true, true, ""));
  std::ifstream written(data + "/reports/last.log");
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), "There were errors while loading the WEXML file:\ne\n");
  EXPECT_FALSE(log.WriteReportToSkinLogFile("../../escaped.log", true, true, ""));
  std::ifstream escaped(root + "/escaped.log");
  EXPECT_FALSE(escaped.good());
  // A variable that was unset must be removed again, since setting it to an empty text would not
  // be the same state.
  if (oldData)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(root);
}

TEST(XMLNamedAttributes, ConvertsUtf16AndTheLastValueWins) {
  Wexel::AppEngine::CXMLNamedAttributes set;
  set.AddXMLAttribute(u"name", u"caf\u00E9 \U0001F3B5");
  set.AddXMLAttribute(u"name", u"second");
  // D800 is the first half of a surrogate pair, and x cannot complete it. It is converted to the
  // replacement character U+FFFD, which is EF BF BD in UTF-8, and x is kept.
  set.AddXMLAttribute(u"odd", u"\xD800x");
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_STREQ(set.GetAttribute("name"), "second");
  EXPECT_STREQ(set.GetAttribute("odd"), "\xEF\xBF\xBDx");
  // The caller owns the returned array. The accented letter takes two bytes, C3 A9, and the note
  // sign, a surrogate pair in UTF-16, takes four.
  std::unique_ptr<char[]> text(Wexel::AppEngine::TranscodeToUtf8(u"caf\u00E9 \U0001F3B5"));
  EXPECT_STREQ(text.get(), "caf\xC3\xA9 \xF0\x9F\x8E\xB5");
  EXPECT_EQ(Wexel::AppEngine::TranscodeToUtf8(nullptr), nullptr);
}

// A load logs from deep inside its elements, which must not end there: a message the process has no
// memory left for is dropped, and the log takes the next one.
TEST(MemMessageLog, AMessageWithoutMemoryIsDroppedInsteadOfThrown) {
  CMemMessageLog log;
  log.Log(kMessageWarning, "kept", 0);
  {
    // The scope ends right after the one Log call, because the expectations further down need
    // memory themselves.
    TestKit::AllocationFailureScope failing(0);
    EXPECT_NO_THROW(log.Log(kMessageError, "Out of memory", 0));
  }
  ASSERT_EQ(log.GetRecords().size(), 1u);
  log.Log(kMessageError, "after", 0);
  ASSERT_EQ(log.GetRecords().size(), 2u);
  EXPECT_STREQ(log.GetRecords().back().text.CStr(), "after");
}

}  // namespace
