/*
 * Runs script calls that touch files, images, XML or the shell against a temporary folder tree and
 * checks that a skin only reaches its permitted folders. Small snippets go through a real engine
 * and return 1 or 0, and the result is compared together with the log and with what is then on
 * disk. The engine is given its sandbox before it is initialised, for either a user skin or a
 * factory skin. Script files and their includes are loaded from C++ instead, and the last test
 * also questions the sandbox directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "scripting/ASEngine.h"
#include "tests/scripting/ScriptTestSupport.h"

using namespace Wexel::AngelScriptEngine;
using Wexel::ScriptTest::CLineLog;
using Wexel::ScriptTest::CTempTree;
using Wexel::ScriptTest::Evaluate;

namespace {

// Every way a skin script reaches files or the shell, from a user skin and from a
// factory skin: what is refused logs one line naming the call and answers failure.
TEST(ScriptSandbox, ConfinesFilesAndCommandsToTheSkinsFolders) {
  // One tree serves all cases and both passes, so files written by an allowed case are still there
  // for the later ones.
  CTempTree tree;
  tree.Write("factory/skins/Factory/lib.as", "int fromLib() { return 7; }\n");
  tree.Write("user/skins/User/lib.as", "int fromLib() { return 7; }\n");
  tree.Write("factory/skins/Factory/data.txt", "inside\n");
  tree.Write("user/skins/User/data.txt", "inside\n");
  // The file exists, so a refusal to delete it cannot be mistaken for a file that was not found.
  tree.Write("outside/x.as", "int fromLib() { return 9; }\n");
  // The path looks as if it were inside the skin but leads out of it, so the decision has to rest
  // on where the link ends.
  std::filesystem::create_directory_symlink("/etc", tree.Path("user/skins/User/etc"));
  // A link to a file that does not exist yet, outside: no write may create it.
  std::filesystem::create_symlink(tree.Path("outside/created"), tree.Path("user/skins/User/dangling"));
  // Leaves a trace on disk if the shell command really runs, independent of what the script
  // returns.
  const std::string touched = tree.Path("outside/touched");
  const std::string presets = tree.Path("user/presets");
  // Each row holds a snippet and the expected answer for both kinds of skin. The two differ in
  // opposite ways: only the factory skin may run commands, only the user skin may write into its
  // own folder. refusal may be null only where both are allowed.
  const struct {
    const char* what;
    std::string code;  // returns an int: 1 when the call succeeded
    bool inUserSkin;
    bool inFactorySkin;
    const char* refusal;  // the logged line starts with this when refused
  } cases[] = {
      {"command", "return system(\"touch " + touched + "\") == 0 ? 1 : 0;", false, true, "system: command"},
      {"open outside", "file f; return f.open(\"/etc/hostname\", \"r\") >= 0 ? 1 : 0;", false, false,
       "file.open: access to '/etc/hostname' refused"},
      {"open through a link", "file f; return f.open(\"etc/hostname\", \"r\") >= 0 ? 1 : 0;", false, false,
       "file.open: access to 'etc/hostname' refused"},
      {"open own file",
       "file f; return f.open(\"data.txt\", \"r\") >= 0 && f.readLine() == \"inside\\n\" ? 1 : 0;", true,
       true, nullptr},
      // A user skin lies inside the user's skins folder; the factory data folder is read-only.
      {"write own folder", "file f; return f.open(\"new.txt\", \"w\") >= 0 ? 1 : 0;", true, false,
       "file.open: access to 'new.txt' refused"},
      {"write presets", "file f; return f.open(\"" + presets + "/p.txt\", \"w\") >= 0 ? 1 : 0;", true, true,
       nullptr},
      {"list root", "filesystem fs; return fs.changeCurrentPath(\"/\") ? 1 : 0;", false, false,
       "filesystem.changeCurrentPath: access to '/' refused"},
      {"list own folder", "filesystem fs; return fs.getFiles().find(\"lib.as\") >= 0 ? 1 : 0;", true, true,
       nullptr},
      {"save image outside",
       "return Wz::Graphics::SaveImageFile(Wz::Graphics::CreateBitmap(2, 2), \"" +
           tree.Path("outside/i.png") + "\") ? 1 : 0;",
       false, false, "SaveImageFile: access to"},
      {"save image in presets",
       "return Wz::Graphics::SaveImageFile(Wz::Graphics::CreateBitmap(2, 2), \"" + presets +
           "/i.png\") ? 1 : 0;",
       true, true, nullptr},
      {"load image outside", "return Wz::Graphics::LoadImageFile(\"/etc/hostname.png\") is null ? 0 : 1;",
       false, false, "LoadImageFile: access to"},
      {"xml outside", "return XmlParseFile(\"/etc/fstab\") is null ? 0 : 1;", false, false,
       "XmlParseFile: access to '/etc/fstab' refused"},
      {"xml own file",
       "XmlNode@ n = XmlNode(); n.name = \"a\"; XmlWriteFile(n, \"" + presets +
           "/a.xml\"); return XmlParseFile(\"" + presets + "/a.xml\") is null ? 0 : 1;",
       true, true, nullptr},
      {"write through a dangling link", "file f; return f.open(\"dangling\", \"w\") >= 0 ? 1 : 0;", false,
       false, "file.open: access to 'dangling' refused"},
      {"copy through a dangling link",
       "filesystem fs; return fs.copyFile(\"data.txt\", \"dangling\") == 0 ? 1 : 0;", false, false,
       "filesystem.copyFile: access to"},
      {"xml through a dangling link",
       "XmlNode@ n = XmlNode(); n.name = \"a\"; return XmlWriteFile(n, \"dangling\") ? 1 : 0;", false, false,
       "XmlWriteFile: access to 'dangling' refused"},
      {"image through a dangling link",
       "return Wz::Graphics::SaveImageFile(Wz::Graphics::CreateBitmap(2, 2), \"dangling\") ? 1 : 0;", false,
       false, "SaveImageFile: access to 'dangling' refused"},
      {"delete outside",
       "filesystem fs; return fs.deleteFile(\"" + tree.Path("outside/x.as") + "\") == 0 ? 1 : 0;", false,
       false, "filesystem.deleteFile: access to"},
  };
  // The user pass has to come first. The factory pass runs the touch command for real, and its
  // file would then already exist when the user pass checks that it does not.
  for (const bool factory : {false, true}) {
    for (const auto& c : cases) {
      // A fresh log and engine for each case make the exact line counts below possible.
      CLineLog log;
      CASEngine engine;
      engine.SetSandbox(tree.Sandbox(factory));
      ASSERT_TRUE(engine.Initialize(&log));
      engine.SetMessageLog(&log);
      // The snippets use Wz::Graphics names, so the namespace is requested before any of them is
      // compiled.
      engine.RequireNamespace("Wz::Graphics");
      // Neither 0 nor 1, so a snippet that delivered no result cannot pass for an allowed or a
      // refused call.
      int result = -1;
      // A refusal is no script exception: the snippet runs to its end and reports the failure
      // through its own return value.
      ASSERT_TRUE(Evaluate(engine, c.code, "int", result)) << c.what << "\n" << log.Joined();
      const bool allowed = factory ? c.inFactorySkin : c.inUserSkin;
      EXPECT_EQ(result, allowed ? 1 : 0) << c.what << (factory ? " (factory)" : " (user)");
      if (allowed) {
        EXPECT_TRUE(log.lines.empty()) << c.what << "\n" << log.Joined();
      } else {
        // Stops the test on an empty log, since the next checks read the first line.
        ASSERT_EQ(log.lines.size(), 1u) << c.what << "\n" << log.Joined();
        EXPECT_EQ(log.lines[0].rfind(c.refusal, 0), 0u) << log.lines[0];
        EXPECT_EQ(log.types[0], 0);
      }
    }
    // True only in the factory pass, where the command was allowed.
    EXPECT_EQ(std::filesystem::exists(touched), factory);
    // Looks at the link's target itself: a call could answer failure and still have created the
    // file.
    EXPECT_FALSE(std::filesystem::exists(tree.Path("outside/created")));
  }
}

TEST(ScriptSandbox, IncludesStayInsideTheRoots) {
  CTempTree tree;
  // The include is given relative to the including file, and the sandbox admits it because it lies
  // in the same skin folder.
  tree.Write("user/skins/User/main.as", "#include \"lib.as\"\nint main() { return fromLib(); }\n");
  tree.Write("user/skins/User/lib.as", "int fromLib() { return 7; }\n");
  tree.Write("user/skins/User/escape.as", "#include \"../../x.as\"\n");
  // The target really exists, so the message expected below comes from the refusal and not from a
  // missing file.
  tree.Write("user/x.as", "int fromLib() { return 9; }\n");
  CLineLog log;
  CASEngine engine;
  engine.SetSandbox(tree.Sandbox(false));
  ASSERT_TRUE(engine.Initialize(&log));
  engine.SetMessageLog(&log);
  EXPECT_TRUE(engine.AddScriptFile(tree.Path("user/skins/User/main.as").c_str(), &log));
  // Adding a file only collects its code; main can be called once the module is built.
  EXPECT_TRUE(engine.Build(&log)) << log.Joined();
  int value = 0;
  EXPECT_TRUE(Evaluate(engine, "return main();", "int", value));
  EXPECT_EQ(value, 7);

  // A second engine, so nothing of the module built above mixes with the refused include.
  CASEngine escaping;
  escaping.SetSandbox(tree.Sandbox(false));
  ASSERT_TRUE(escaping.Initialize(&log));
  log.Clear();
  escaping.AddScriptFile(tree.Path("user/skins/User/escape.as").c_str(), &log);
  // The message shows the include joined to the folder of the including file, with its ".." parts
  // left in. They lead from user/skins/User up to user, which is outside the skin.
  EXPECT_EQ(
      log.Joined().find("#include: access to '" + tree.Path("user/skins/User/../../x.as") + "' refused"), 0u)
      << log.Joined();
  log.Clear();
  // Here the path passed in by the caller is itself outside, which fails the call and logs a
  // single line.
  EXPECT_FALSE(escaping.AddScriptFile(tree.Path("outside/none.as").c_str(), &log));
  EXPECT_EQ(log.lines.size(), 1u);
}

// Script files are read by the engine, whole, only inside the roots and only when they
// are regular files: a FIFO planted in the skin (by path, by #include, or preprocessed)
// is refused at once instead of holding the load, and a path outside is refused.
TEST(ScriptSandbox, ScriptFilesAreReadOnlyInsideTheRootsAndOnlyWhenRegular) {
  CTempTree tree;
  tree.Write("user/skins/User/lib.as", "int fromLib() { return 7; }\n");
  tree.Write("user/skins/User/via.as", "#include \"pipe.as\"\n");
  // Nothing ever opens the other end of this pipe. A plain blocking open for reading would wait
  // for a writer, so a regression would show as a hanging test and not as a failed check.
  ASSERT_EQ(::mkfifo(tree.Path("user/skins/User/pipe.as").c_str(), 0600), 0);
  const std::string pipe = tree.Path("user/skins/User/pipe.as");
  CLineLog log;
  CASEngine engine;
  engine.SetSandbox(tree.Sandbox(false));
  ASSERT_TRUE(engine.Initialize(&log));
  std::string text;
  // The allowed case comes first: the text arrives complete, with its final newline, and nothing
  // is logged.
  EXPECT_TRUE(engine.ReadScriptFile(tree.Path("user/skins/User/lib.as").c_str(), text, &log));
  EXPECT_EQ(text, "int fromLib() { return 7; }\n");
  EXPECT_TRUE(log.lines.empty()) << log.Joined();
  // Shared by the three ways to the pipe. For the include it names the pipe and not via.as, the
  // file that asked for it.
  const std::string notRegular = "Failed to load file '" + pipe + "': not a regular file";
  const struct {
    const char* what;
    // Wraps two different engine calls in one shape. The lambdas capture by reference, so engine,
    // text, log and pipe must outlive the array, as they do here.
    std::function<bool()> read;
    std::string message;
  } cases[] = {
      {"outside", [&] { return engine.ReadScriptFile("/etc/passwd", text, &log); },
       "SCRIPT: access to '/etc/passwd' refused: outside the skin's folders"},
      {"FIFO read", [&] { return engine.ReadScriptFile(pipe.c_str(), text, &log); }, notRegular},
      {"FIFO added", [&] { return engine.AddScriptFile(pipe.c_str(), &log); }, notRegular},
      {"FIFO included",
       [&] { return engine.AddScriptFile(tree.Path("user/skins/User/via.as").c_str(), &log); }, notRegular},
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_FALSE(c.read()) << c.what;
    ASSERT_FALSE(log.lines.empty()) << c.what;
    // Only the first line is compared, so a caller further up may add lines of its own after it.
    EXPECT_EQ(log.lines[0], c.message) << c.what;
  }
}

}  // namespace

// The user's folders come into being when something is first saved there: a folder given while
// missing reads as empty, and the first write into it makes it (only it).
TEST(ScriptSandbox, AMissingUserFolderIsMadeByTheFirstWriteIntoIt) {
  CTempTree tree;
  const std::string missing = tree.Path("user/documents/Presets");
  CScriptSandbox sandbox = tree.Sandbox(false);
  sandbox.AddUserFolder(missing);
  CLineLog log;
  // An allowed check returns the path and a refused one an empty string. Reading in a folder that
  // does not exist yet is allowed and logs nothing.
  EXPECT_EQ(sandbox.CheckRead(missing + "/p.txt", "file.open", &log), missing + "/p.txt");
  // This write would need two new folders, Presets and deeper, and only the registered one may be
  // made.
  EXPECT_EQ(sandbox.CheckWrite(missing + "/deeper/p.txt", "file.open", &log), "");
  // The three ".." lead from Presets through documents and user to the top of the tree, so the
  // path ends in its outside folder even though it begins with a permitted one.
  EXPECT_EQ(sandbox.CheckWrite(missing + "/../../../outside/p.txt", "file.open", &log), "");
  // One line for each refused write.
  EXPECT_EQ(log.lines.size(), 2u) << log.Joined();
  // Asking for permission must not create the folder; that is left to a write that really happens.
  EXPECT_FALSE(std::filesystem::exists(missing));

  CASEngine engine;
  engine.SetSandbox(sandbox);
  ASSERT_TRUE(engine.Initialize(&log));
  engine.SetMessageLog(&log);
  int result = -1;
  const std::string code = "file f; return f.open(\"" + missing + "/p.txt\", \"w\") >= 0 ? 1 : 0;";
  // The same folder through a script: opening the file for writing has to create Presets on the
  // way.
  ASSERT_TRUE(Evaluate(engine, code, "int", result)) << log.Joined();
  EXPECT_EQ(result, 1) << log.Joined();
  EXPECT_TRUE(std::filesystem::is_directory(missing));
  EXPECT_FALSE(std::filesystem::exists(missing + "/deeper"));
  // Still the two lines from before, as the log was not cleared: the permitted write added none.
  EXPECT_EQ(log.lines.size(), 2u) << log.Joined();
}
