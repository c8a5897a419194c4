// The file and folder dialogs in a temporary tree: opening by a typed name and by a
// double click, the type filter, saving with the default extension and the overwrite
// question, choosing a folder, Cancel and Escape, a long path, a folder that cannot be
// read, and a starting folder that does not exist yet.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "gui/dialogs/FileDialogWindow.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Dialogs::CFileDialogWindow;
using Step = std::function<bool(CFileDialogWindow&)>;

// Drives modal dialogs from inside their own loop. Running a dialog blocks the test, so a test
// passes a list of steps and a timer hands them the open dialog one at a time; a step answers
// false to be tried again on a later tick and true once it has acted. Steps therefore check that
// the dialog or message box is on screen before they send input, so a repeated try does no harm.
// The tests share a small folder tree, made afresh for each one, and the chosen path comes back
// through a string that is empty after a cancel.
class FileDialogX11 : public ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    // A skip in the base only returns from the base's own function, so set-up has to stop here by
    // itself. The root then stays empty, which tells TearDown that there is no tree to delete.
    if (IsSkipped()) return;
    // mkdtemp writes the unique name over the six X's in place, so this has to be a writable
    // array, and root is copied from it only afterwards.
    char pattern[] = "/tmp/wexel-file-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_TRUE(Platform::CreateFolderChain(root + "/sub"));
    // z.preset is made before a.preset, so the a, z order the tests expect has to come from the
    // dialog and not from the order of creation. notes.txt is there to be hidden by the preset
    // filter, and shown by the text one.
    for (const char* name : {"/z.preset", "/a.preset", "/notes.txt", "/sub/inner.preset"}) Touch(root + name);
  }
  void TearDown() override {
    int exitCode = 1;
    if (!root.empty()) {
      EXPECT_TRUE(Platform::RunProgram({"rm", "-rf", root}, nullptr, &exitCode));
    }
    ControlsX11::TearDown();
  }
  // Opening for writing and closing at once leaves an empty file. A failed open is not reported
  // here; it would show later as a row absent from the list.
  static void Touch(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
  }
  // Runs the dialog; each step runs on a timer tick inside its modal loop, the next
  // once the one before answered true. Every step must have run.
  bool RunDialog(const std::function<bool(char*&)>& run, std::vector<Step> steps, std::string& path) {
    std::size_t next = 0;
    bool busy = false;
    CFunctionCommand driver([&] {
      // The dialog is looked up again on each tick. It is null before the dialog opens and after
      // it closes, so no step ever gets a pointer kept from an earlier tick.
      CFileDialogWindow* dialog = CFileDialogWindow::GetOpen();
      // A step that pumps the loop (typing, settling) meets the timer again inside.
      if (busy || next >= steps.size() || dialog == nullptr) return;
      // While busy is set, nested ticks return at once. A step that pumped the loop with a message
      // box open would therefore wait on a box that no later step can answer, which is why such
      // steps finish with PressKey and return.
      busy = true;
      if (steps[next](*dialog)) ++next;
      busy = false;
    });
    loop.AddTimer(&driver, 5);
    // A start value that is not null: when the dialog answers false, the check below holds only if
    // Run itself has set the pointer to null.
    char* result = reinterpret_cast<char*>(1);
    const bool ok = run(result);
    // The timer holds a pointer to a command on this stack frame, which also refers to next, busy
    // and steps, so it has to go before the function returns.
    loop.RemoveTimer(&driver);
    // A dialog that closes too early leaves steps over, and a test whose checks sit in those steps
    // would otherwise pass without making them.
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(ok, result != nullptr);
    // The characters are copied before the buffer is freed. The caller owns the buffer, which is
    // released with delete[]; after a cancel the pointer is null and delete[] does nothing.
    path = result != nullptr ? result : "";
    delete[] result;
    return ok;
  }
  bool Open(std::vector<Step> steps, std::string& path, Dialogs::IDirectoryLister* lister = nullptr,
            NativeHandle owner = 0, const std::string& folder = "") {
    Dialogs::CFileOpenDialog dialog;
    dialog.AddFileType("Presets Files (*.preset)", "*.preset");
    dialog.AddFileType("Text Files (*.txt)", "*.txt");
    // An empty folder stands for the root of the temporary tree, and below, an owner of 0 stands
    // for the fixture's own window. Tests pass these only when the starting folder or the owner is
    // what they check.
    dialog.SetInitialDirectory((folder.empty() ? root : folder).c_str());
    dialog.SetDefaultExtension("preset");
    dialog.SetTitle("Load Preset");
    dialog.SetDirectoryLister(lister);
    return RunDialog([&](char*& r) { return dialog.Run(owner != 0 ? owner : WindowHandle(), r); },
                     std::move(steps), path);
  }
  bool Save(std::vector<Step> steps, std::string& path, const std::string& folder = "") {
    Dialogs::CFileSaveDialog dialog;
    dialog.AddFileType("Presets Files (*.preset)", "*.preset");
    dialog.SetInitialDirectory((folder.empty() ? root : folder).c_str());
    dialog.SetDefaultExtension("preset");
    dialog.SetTitle("Save Preset As");
    return RunDialog([&](char*& r) { return dialog.Run(WindowHandle(), r); }, std::move(steps), path);
  }
  // The dialog is on screen with the keyboard in its name field.
  static bool Ready(CFileDialogWindow& d) {
    // All three matter to a step that types at once: without the focus the keys would go
    // elsewhere, and with a message box up they would go to the box.
    return IsNativeWindowVisible(d.GetHandle()) && d.GetNameBox().HasFocus() && GetOpenMessageBox() == 0;
  }
  // Folders get a trailing slash, so an expected list tells a folder from a file of the same name:
  // the parent entry reads "../" and sub reads "sub/". Names keep the list's order, so comparing
  // them checks the sorting too.
  static std::vector<std::string> Shown(CFileDialogWindow& d) {
    std::vector<std::string> names;
    for (const auto& e : d.GetList().GetEntries()) names.push_back(e.folder ? e.name + "/" : e.name);
    return names;
  }
  void DoubleClickRow(CFileDialogWindow& d, int row) {
    const int h = d.GetList().GetRowHeight();
    // Aims at the middle of the row, one pixel down from the list's top edge. With rows 20 high,
    // row 2 gives 1 + 40 + 10 = 51. Rows count from the top of the list as it stands unscrolled,
    // and row 0 is the parent entry "../".
    const Core::C2DPoint at = NativeClientToScreen(d.GetList().GetHandle(), {60, 1 + row * h + h / 2});
    ClickAt(at.x, at.y);
    ClickAt(at.x, at.y);
  }
  // Steps end with a key or click that may open a message box without pumping the
  // loop afterwards: the box's own loop runs inside and the next step answers it.
  // A step that answers the message box on screen with a key.
  static Step AnswerBox(unsigned long keysym, ControlsX11* self) {
    // The step captures self and keysym by value, so it outlives this call. The cast below is
    // valid only when self really is a FileDialogX11, as it is for callers that pass this from a
    // test in this fixture.
    return [keysym, self](CFileDialogWindow&) {
      const NativeHandle box = GetOpenMessageBox();
      if (box == 0 || !IsNativeWindowVisible(box)) return false;
      static_cast<FileDialogX11*>(self)->PressKey(keysym);
      return true;
    };
  }
  std::string root;
};

TEST_F(FileDialogX11, OpenByTypedNameAndByDoubleClick) {
  std::string path;
  EXPECT_TRUE(Open({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     EXPECT_EQ(ReadText(d.GetHandle(), "_NET_WM_NAME"), "Load Preset");
                     EXPECT_EQ(ReadCardinals(d.GetHandle(), "WM_TRANSIENT_FOR", "WINDOW"),
                               std::vector<long>{static_cast<long>(WindowHandle())});
                     // notes.txt is absent because the first file type is in force at the start;
                     // folders are listed whatever the filter.
                     EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "sub/", "a.preset", "z.preset"}));
                     EXPECT_STREQ(d.GetFolderBox().GetText(), root.c_str());
                     ScreenShot("file-dialog-open");
                     // There is no file called plain "z", so the dialog has to complete the name
                     // with the default extension to find z.preset.
                     Type("z");
                     Key(XK_Return);
                     return true;
                   }},
                   path));
  EXPECT_EQ(path, root + "/z.preset");
  EXPECT_TRUE(Open({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     DoubleClickRow(d, 2);
                     return true;
                   }},
                   path));
  EXPECT_EQ(path, root + "/a.preset");
  // Into a folder by a double click, then a file there.
  EXPECT_TRUE(Open({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     DoubleClickRow(d, 1);
                     // The folder change has to be handled before the checks and the next double
                     // click. Row 1 is sub/ in the old list and inner.preset in the new one, so a
                     // click sent too early would hit the wrong entry.
                     Settle();
                     EXPECT_EQ(d.GetFolder(), root + "/sub");
                     EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "inner.preset"}));
                     DoubleClickRow(d, 1);
                     return true;
                   }},
                   path));
  EXPECT_EQ(path, root + "/sub/inner.preset");
}

TEST_F(FileDialogX11, TheTypeListFiltersTheFiles) {
  std::string path;
  EXPECT_TRUE(Open({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     d.GetTypeList().SetFocus(true);
                     Key(XK_Down);
                     EXPECT_EQ(d.GetTypeList().GetSelection(), 1);
                     EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "sub/", "notes.txt"}));
                     d.GetList().SetFocus(true);
                     Settle();
                     // Row 2 is notes.txt, after "../" and "sub/". Selecting it has to fill the
                     // name field, and the OK button then takes the file without any typing.
                     d.GetList().SetSelection(2);
                     EXPECT_STREQ(d.GetNameBox().GetText(), "notes.txt");
                     d.GetOkButton().Click();
                     return true;
                   }},
                   path));
  EXPECT_EQ(path, root + "/notes.txt");
}

TEST_F(FileDialogX11, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  std::string path;
  const auto typeName = [&](const char* name) {
    // Only the name's pointer is captured, so callers have to pass text that lives until the
    // dialog ends, as string literals do. Return is sent with PressKey because for an existing
    // file it brings up the overwrite question.
    return [this, name](CFileDialogWindow& d) {
      if (!Ready(d)) return false;
      Type(name);
      PressKey(XK_Return);
      return true;
    };
  };
  EXPECT_TRUE(Save({typeName("fresh")}, path));
  EXPECT_EQ(path, root + "/fresh.preset");
  // No question came up for a new name, and the dialog has only chosen a path: creating the file
  // is left to the caller.
  EXPECT_FALSE(Platform::PathExists(path.c_str()));
  // "No" (Escape) keeps the dialog open; "Yes" (Enter, the first button) chooses.
  EXPECT_TRUE(Save({typeName("z"),
                    [&](CFileDialogWindow&) {
                      const NativeHandle box = GetOpenMessageBox();
                      if (box == 0 || !IsNativeWindowVisible(box)) return false;
                      ScreenShot("file-dialog-overwrite");
                      PressKey(XK_Escape);
                      return true;
                    },
                    [&](CFileDialogWindow& d) {
                      // Ready already implies the second half, so what counts is a visible dialog
                      // with no message box. The name field need not have the focus back after the
                      // box, so the step sets it before it presses Return. The name typed earlier
                      // is still there, and the same question comes up again for the last step.
                      if (!Ready(d) && !(IsNativeWindowVisible(d.GetHandle()) && GetOpenMessageBox() == 0))
                        return false;
                      d.GetNameBox().SetFocus(true);
                      PressKey(XK_Return);
                      return true;
                    },
                    AnswerBox(XK_Return, this)},
                   path));
  EXPECT_EQ(path, root + "/z.preset");
}

TEST_F(FileDialogX11, CancelAndEscapeGiveFalse) {
  std::string path;
  EXPECT_FALSE(Open({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      d.GetCancelButton().Click();
                      return true;
                    }},
                    path));
  EXPECT_FALSE(Save({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      Key(XK_Escape);
                      return true;
                    }},
                    path));
  // A name that does not exist is refused with a message, and the dialog stays.
  EXPECT_FALSE(Open({[&](CFileDialogWindow& d) {
                       if (!Ready(d)) return false;
                       Type("missing.txt");
                       PressKey(XK_Return);
                       return true;
                     },
                     AnswerBox(XK_Return, this),
                     [&](CFileDialogWindow& d) {
                       if (!IsNativeWindowVisible(d.GetHandle()) || GetOpenMessageBox() != 0) return false;
                       // Asks the window to close as a window manager's close button does. That
                       // has to count as a cancel, with a false answer and a null result.
                       SendDeleteWindow(d.GetHandle());
                       return true;
                     }},
                    path));
}

TEST_F(FileDialogX11, AtTwiceTheScaleAndOverAnEditorInAHostsWindow) {
  std::string path;
  int row = 0;
  Core::C2DSize size;
  // Opens the dialog, notes its row height and client size in the variables above, and cancels it.
  // The next call overwrites them, so the values at scale one are copied before the second run.
  const auto measure = [&](const char* shot) {
    return Open({[&, shot](CFileDialogWindow& d) {
                  if (!Ready(d)) return false;
                  row = d.GetList().GetRowHeight();
                  size = GetNativeClientSize(d.GetHandle());
                  ScreenShot(shot);
                  Key(XK_Escape);
                  return true;
                }},
                path);
  };
  EXPECT_FALSE(measure("file-dialog-1x"));
  const int row1 = row;
  const Core::C2DSize size1 = size;
  Graphics::SetHostContentScale(2);
  EXPECT_FALSE(measure("file-dialog-2x"));
  // Zero takes the host scale away again; otherwise it would still be in force for the dialog
  // opened over the editor below.
  Graphics::SetHostContentScale(0);
  // The margin of 2 leaves room for rounding: a row of 21 at scale one may be 40 to 44 high at
  // scale two.
  EXPECT_NEAR(row, 2 * row1, 2);
  EXPECT_NEAR(size.width, 2 * size1.width, 2);
  EXPECT_NEAR(size.height, 2 * size1.height, 2);

  // Owned by an editor inside a host's window: the dialog stands over the host's window.
  const Window host = XCreateSimpleWindow(user, DefaultRootWindow(user), 0, 0, 640, 480, 0, 0, 0x404040);
  XMapWindow(user, host);
  // Waits until the server has handled the requests, so the host window exists before the editor
  // is created as its child.
  XSync(user, False);
  CTestWidget editor;
  editor.SetSize({600, 440});
  editor.SetPosition({20, 20});
  ASSERT_TRUE(editor.CreateChildWindow(host, true, true, 0));
  ASSERT_TRUE(Pump([&] { return IsNativeWindowVisible(editor.GetHandle()); }));
  EXPECT_FALSE(
      Open({[&](CFileDialogWindow& d) {
             if (!Ready(d)) return false;
             // The owner passed in is the editor, a child window, yet the property has to name the
             // host: the dialog must find the top-level window that holds its owner.
             EXPECT_EQ(ReadCardinals(d.GetHandle(), "WM_TRANSIENT_FOR", "WINDOW"),
                       std::vector<long>{static_cast<long>(host)});
             EXPECT_EQ(ReadCardinals(d.GetHandle(), "_NET_WM_STATE", "ATOM"),
                       std::vector<long>{static_cast<long>(XInternAtom(user, "_NET_WM_STATE_MODAL", False))});
             ScreenShot("file-dialog-in-host");
             Key(XK_Escape);
             return true;
           }},
           path, nullptr, editor.GetHandle()));
  // The editor goes first, because destroying the host would destroy its child windows on the
  // server as well and leave the editor's handle naming a window that is gone.
  DestroyNativeWindow(editor.GetHandle());
  XDestroyWindow(user, host);
  XSync(user, False);
  Settle();
}

// Without a window manager to place it, "Save Preset As" opens centred over its owner window,
// and Escape closes it.
TEST_F(FileDialogX11, TheDialogOpensCentredOverItsOwner) {
  window.SetPosition({300, 250});
  // The move takes effect some time after the call. Opening the dialog before it has arrived would
  // centre it over the old position.
  ASSERT_TRUE(Pump([&] { return GetNativeClientOrigin(WindowHandle()).x == 300; }));
  std::string path;
  EXPECT_FALSE(Save({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      const Core::C2DPoint o = GetNativeClientOrigin(d.GetHandle());
                      const Core::C2DSize s = GetNativeClientSize(d.GetHandle());
                      const Core::C2DRectangle screen = GetVirtualScreen();
                      // Centred, or kept on the screen where the centre would take it off.
                      EXPECT_EQ(o.x, std::clamp(300 + 200 - s.width / 2, 0, screen.width - s.width));
                      EXPECT_EQ(o.y, std::clamp(250 + 150 - s.height / 2, 0, screen.height - s.height));
                      Key(XK_Escape);
                      return true;
                    }},
                    path));
}

TEST_F(FileDialogX11, FolderDialogChoosesAFolder) {
  std::string path;
  const auto run = [&](std::vector<Step> steps) {
    Dialogs::CFolderSelectDialog dialog;
    dialog.SetInitialDirectory(root.c_str());
    dialog.SetTitle("Choose the Content Folder");
    return RunDialog([&](char*& r) { return dialog.Run(WindowHandle(), r); }, std::move(steps), path);
  };
  EXPECT_TRUE(run({[&](CFileDialogWindow& d) {
    if (!Ready(d)) return false;
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "sub/"}));
    ScreenShot("folder-dialog");
    // With nothing selected or typed, OK chooses the folder being shown, here the root itself.
    d.GetOkButton().Click();
    return true;
  }}));
  EXPECT_EQ(path, root);
  EXPECT_TRUE(run({[&](CFileDialogWindow& d) {
    if (!Ready(d)) return false;
    // Selecting a row puts the folder's name in the name field, without the slash that Shown adds.
    // OK then returns that folder instead of moving into it.
    d.GetList().SetSelection(1);
    EXPECT_STREQ(d.GetNameBox().GetText(), "sub");
    d.GetOkButton().Click();
    return true;
  }}));
  EXPECT_EQ(path, root + "/sub");
  EXPECT_FALSE(run({[&](CFileDialogWindow& d) {
    if (!Ready(d)) return false;
    Key(XK_Escape);
    return true;
  }}));
}

TEST_F(FileDialogX11, ALongPathComesBackWhole) {
  // The length is spread over three nested folders because common file systems limit a single name
  // to 255 bytes. With a root of 29 characters, the folder has 29 + 3 + 600 = 632 and the returned
  // path 641.
  const std::string deep =
      root + "/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
  ASSERT_TRUE(Platform::CreateFolderChain(deep));
  std::string path;
  EXPECT_TRUE(Save({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     Type("x");
                     Key(XK_Return);
                     return true;
                   }},
                   path, deep));
  EXPECT_EQ(path, deep + "/x.preset");
  EXPECT_GT(path.size(), 520u);
}

TEST_F(FileDialogX11, AFolderThatCannotBeListedShowsAMessageAndTheDialogStaysUsable) {
  class CRefusingSub : public Dialogs::IDirectoryLister {
   public:
    bool List(const std::string& folder, std::vector<Dialogs::CFolderEntry>& entries) override {
      // The size check comes first because size() - 4 would wrap round for a shorter path and
      // compare would throw. Refusing by name also works for a user whom file permissions do not
      // stop, and other folders get their real listing.
      if (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "/sub") == 0) return false;
      return Dialogs::GetSystemDirectoryLister().List(folder, entries);
    }
  } lister;
  std::string path;
  EXPECT_TRUE(Open({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      DoubleClickRow(d, 1);
                      return true;
                    },
                    [&](CFileDialogWindow& d) {
                      const NativeHandle box = GetOpenMessageBox();
                      if (box == 0 || !IsNativeWindowVisible(box)) return false;
                      // The dialog must not move to the new folder before its listing has
                      // succeeded: with the message still up, it stands where it was.
                      EXPECT_EQ(d.GetFolder(), root);
                      ScreenShot("file-dialog-unreadable");
                      PressKey(XK_Return);
                      return true;
                    },
                    [&](CFileDialogWindow& d) {
                      if (!IsNativeWindowVisible(d.GetHandle()) || GetOpenMessageBox() != 0) return false;
                      EXPECT_EQ(d.GetFolder(), root);
                      EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "sub/", "a.preset", "z.preset"}));
                      // The double click was made in the list, so the name field needs the focus
                      // back before the typing.
                      d.GetNameBox().SetFocus(true);
                      Type("a");
                      Key(XK_Return);
                      return true;
                    }},
                   path, &lister));
  EXPECT_EQ(path, root + "/a.preset");
}

// A new user's presets folder does not exist before the first save: the open dialog starts
// at the nearest folder that does, the save dialog in the folder the save makes, and neither
// shows a message.
TEST_F(FileDialogX11, AStartingFolderThatDoesNotExistYetIsNoError) {
  // Both Product and Presets are absent, so the search for an existing folder has to climb two
  // levels to reach the root.
  const std::string missing = root + "/Product/Presets";
  std::string path;
  EXPECT_FALSE(Open({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      EXPECT_EQ(d.GetFolder(), root);
                      EXPECT_STREQ(d.GetFolderBox().GetText(), root.c_str());
                      EXPECT_EQ(Shown(d), (std::vector<std::string>{"../", "sub/", "a.preset", "z.preset"}));
                      ScreenShot("file-dialog-open-missing-folder");
                      Key(XK_Escape);
                      return true;
                    }},
                    path, nullptr, 0, missing));
  EXPECT_TRUE(Save({[&](CFileDialogWindow& d) {
                     if (!Ready(d)) return false;
                     EXPECT_EQ(d.GetFolder(), missing);
                     EXPECT_STREQ(d.GetFolderBox().GetText(), missing.c_str());
                     // A folder that does not exist lists as empty apart from the way up, while
                     // the name and the folder box keep the full path asked for.
                     EXPECT_EQ(Shown(d), (std::vector<std::string>{"../"}));
                     ScreenShot("file-dialog-save-missing-folder");
                     Type("First");
                     Key(XK_Return);
                     return true;
                   }},
                   path, missing));
  EXPECT_EQ(path, missing + "/First.preset");
  Graphics::SetHostContentScale(2);
  EXPECT_FALSE(Save({[&](CFileDialogWindow& d) {
                      if (!Ready(d)) return false;
                      EXPECT_EQ(d.GetFolder(), missing);
                      ScreenShot("file-dialog-save-missing-folder-2x");
                      Key(XK_Escape);
                      return true;
                    }},
                    path, missing));
  Graphics::SetHostContentScale(0);
  // Up from there: the nearest folder there is.
  EXPECT_FALSE(Save({[&](CFileDialogWindow& d) {
                       if (!Ready(d)) return false;
                       // Row 0 is "../". The direct parent, Product, does not exist either, so
                       // going up has to pass over it and land in the root.
                       DoubleClickRow(d, 0);
                       return true;
                     },
                     [&](CFileDialogWindow& d) {
                       // The double click ended its step without pumping the loop, so this one is
                       // tried again until the folder has changed, and only then checks that no
                       // message came up.
                       if (d.GetFolder() != root) return false;
                       EXPECT_EQ(GetOpenMessageBox(), 0u);
                       Key(XK_Escape);
                       return true;
                     }},
                    path, missing));
  EXPECT_FALSE(Platform::IsDirectory(missing.c_str())) << "the dialog makes no folder; the save does";
}

}  // namespace
}  // namespace Wexel::GUI::Testing
