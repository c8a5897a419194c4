// The fixed vocabularies of skin attributes and the files behind an image attribute.
#include <cairo.h>

#include <algorithm>

#include "appengine/document/SkinParserContext.h"
#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "gui/windowing/ResourcesManager.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

using namespace Wexel::AppEngine::SkinUI;

// Pins how attribute texts become numbers, cursors and file paths. The table tests call the lookup
// functions directly and compare the returned index, operator or flags, including the fallback for
// a word the table lacks. The tests on the skin fixture write files into its folder and let
// ResolveImageFiles pick the image and its masks, after which LoadImageWithMasks turns the
// resolved paths into pictures. The folder test drives the same resolving through a parsed skin:
// CPictureElement records what it was given and what came back, and the log tells what was
// refused.
TEST(AttributeTables, CursorsBySystemWordAndTheirWarnings) {
  const std::vector<std::pair<const char*, int>> words = {
      {"normal", 0},       {"hand", 1},          {"cross", 2},  {"wait", 3},
      {"up", 4},           {"size", 5},          {"size_h", 6}, {"size_v", 7},
      {"size_up_left", 8}, {"size_up_right", 9}, {"no", 10},    {"working", 11},
      {"Ibeam", 12},       {"open_hand", 13},    {"ibeam", -1}, {"", -1},
  };
  // The lookup is case-sensitive: "Ibeam" is 12 while "ibeam" gives -1, which is also the answer
  // for an empty word.
  for (const auto& [word, index] : words) EXPECT_EQ(FindSystemCursor(word), index) << word;

  CAllLog log;
  CSkinParser parser(&log);
  struct CCase {
    const char* cursor;
    bool made;
    // Null means that the read must leave the log empty; otherwise this must be the one line
    // logged.
    const char* warning;
  };
  // The "system::" marker need not open the value, as "cursors/system::hand" shows. An unknown
  // word yields no cursor and a warning, an empty value no cursor and no warning.
  const std::vector<CCase> cases = {
      {"system::Ibeam", true, nullptr},
      {"cursors/system::hand", true, nullptr},
      {"system::ibeam", false, "warning 'ibeam': unknown system cursor. Using default cursor instead."},
      {"", false, nullptr},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.cursor);
    // The log is shared by all cases and compared whole, so the warning of the "ibeam" case would
    // otherwise fail the silent case after it.
    log.lines.clear();
    Containers::CNamedAttributes attributes;
    attributes.SetAttribute("cursor", c.cursor);
    // ReadCursor returns a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Graphics::ICursor> cursor(ReadCursor(parser, nullptr, attributes, &log));
    EXPECT_EQ(cursor != nullptr, c.made);
    if (c.warning) {
      EXPECT_EQ(log.lines, (std::vector<std::string>{c.warning}));
    } else {
      EXPECT_TRUE(log.lines.empty());
    }
  }
  Containers::CNamedAttributes file;
  // A value without the system marker is taken as a file. The read gets no resources manager here
  // and must still end in a null result and a message.
  file.SetAttribute("cursor", "missing.cur");
  std::unique_ptr<Graphics::ICursor> none(ReadCursor(parser, nullptr, file, &log));
  EXPECT_EQ(none, nullptr);
  // Stops the test before back() is called on an empty vector.
  ASSERT_FALSE(log.lines.empty());
  // Only the end of the message is searched for, because the file name may be preceded by the
  // folder it was resolved against.
  EXPECT_NE(log.lines.back().find("missing.cur': could not load cursor. Using default cursor instead."),
            std::string::npos);
}

TEST(AttributeTables, BlendPenGraphAndDrawStyles) {
  EXPECT_EQ(ReadBlendMode("clear"), CAIRO_OPERATOR_CLEAR);
  EXPECT_EQ(ReadBlendMode("multiply"), CAIRO_OPERATOR_MULTIPLY);
  EXPECT_EQ(ReadBlendMode("value"), CAIRO_OPERATOR_HSL_LUMINOSITY);
  // These all fall back to OVER: a word that is a cairo operator but not in this vocabulary, a
  // word in the wrong case, an empty one and an absent attribute. The cast is needed because a
  // plain nullptr has another type than the literals, and the list's element type could not be
  // deduced.
  for (const char* other : {"saturate", "Multiply", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(ReadBlendMode(other), CAIRO_OPERATOR_OVER) << (other ? other : "absent");
  const std::vector<std::pair<const char*, int>> pens = {{"dash", 1},         {"dot", 2},  {"dash_dot", 3},
                                                         {"dash_dot_dot", 4}, {"Dash", 0}, {"solid", 0}};
  // 0 is both the style of "solid" and the fallback, so the miscased "Dash" reads as solid.
  for (const auto& [word, style] : pens) EXPECT_EQ(ReadPenStyle(word), style) << word;
  EXPECT_EQ(ReadPenStyle(nullptr), 0);
  EXPECT_EQ(ReadGraphStyle("bargraph"), 1);
  EXPECT_EQ(ReadGraphStyle("filled"), 2);
  EXPECT_EQ(ReadGraphStyle("line"), 0);
  EXPECT_EQ(ReadDrawStyle("points"), 0);
  EXPECT_EQ(ReadDrawStyle("wireframe"), 1);
  // The fallback for draw styles is 2, not 0 as for pens and graphs; 0 here already means
  // "points".
  EXPECT_EQ(ReadDrawStyle(nullptr), 2);
}

// One rule for every importing element; only the defaults differ: a nested skin takes
// everything, a collection's items the variables.
TEST(AttributeTables, ImportFlagsOfNestedSkinsAndCollections) {
  // The cases give the bits away: variables are 2, templates 4 and defines 8. Turning defines off
  // takes 15 to 7, and turning variables and templates off takes 15 to 9. Bit 1 has no attribute
  // in these cases and comes through from the defaults.
  constexpr int kAll = 15;
  constexpr int kCollection = 1 | 2;
  // "false" and "0" clear a bit, "true" and "1" set it, and a word such as "no" leaves the
  // default. A collection starting at 3 with templates and defines switched on reaches 3 + 4 + 8 =
  // 15.
  const struct {
    std::vector<std::pair<const char*, const char*>> attributes;
    int defaults;
    int flags;
  } cases[] = {
      {{}, kAll, 15},
      {{{"import_defines", "false"}}, kAll, 7},
      {{{"import_variables", "false"}, {"import_templates", "false"}}, kAll, 9},
      {{{"import_defines", "0"}}, kAll, 7},
      {{{"import_defines", "no"}}, kAll, 15},
      {{}, kCollection, 3},
      {{{"import_templates", "1"}, {"import_defines", "true"}}, kCollection, 15},
      {{{"import_variables", "0"}}, kCollection, 1},
  };
  for (const auto& c : cases) {
    Containers::CNamedAttributes a;
    for (const auto& [name, value] : c.attributes) a.SetAttribute(name, value);
    EXPECT_EQ(CSkinParserContext::ReadImportFlags(a, c.defaults), c.flags);
  }
}

// A key event made of a key code and an optional text, just enough for the name lookup and the
// filter.
class CKey : public GUI::IKeyEvent {
 public:
  CKey(int key, const char* text) : m_key(key), m_text(text) {}
  // Neither the name lookup nor the filter may need the native event; a call here ends the whole
  // test process.
  GUI::INativeEvent& GetNativeEvent() const override { std::abort(); }
  int GetKey() const override { return m_key; }
  // The cast keeps bytes above 0x7F from turning into huge values through sign extension. 0xFF
  // stands for no text.
  unsigned GetChar() const override { return m_text ? static_cast<unsigned char>(m_text[0]) : 0xFF; }
  const char* GetText() const override { return m_text; }
  bool IsModifierDown(int) const override { return false; }
  int GetRepeatCount() const override { return 1; }

 private:
  int m_key;
  // Not copied, so the text must outlive the event; the tests pass string literals.
  const char* m_text;
};

TEST(AttributeTables, KeyNamesAndTheKeyFilter) {
  // A character key is named by its text, the others by their code. Function keys are counted from
  // F1, so F1 + 12 is "F13", and an unknown key has an empty name.
  EXPECT_EQ(GetKeyEventName(CKey(GUI::Key::Character, "E")), "E");
  EXPECT_EQ(GetKeyEventName(CKey(GUI::Key::Enter, nullptr)), "Enter");
  EXPECT_EQ(GetKeyEventName(CKey(GUI::Key::ArrowLeft, nullptr)), "ArrowLeft");
  EXPECT_EQ(GetKeyEventName(CKey(GUI::Key::F1 + 12, nullptr)), "F13");
  EXPECT_EQ(GetKeyEventName(CKey(GUI::Key::Unknown, nullptr)), "");

  const CSkinKeyFilter filter("Enter;Esc");
  EXPECT_TRUE(filter.Accepts(CKey(GUI::Key::Enter, nullptr)));
  EXPECT_TRUE(filter.Accepts(CKey(GUI::Key::Esc, nullptr)));
  // Items are compared whole: the character "E" does not pass because "Enter" and "Esc" begin with
  // it.
  EXPECT_FALSE(filter.Accepts(CKey(GUI::Key::Character, "E")));
  EXPECT_FALSE(filter.Accepts(CKey(GUI::Key::Tab, nullptr)));
  // The list must use the name the key lookup gives, which is "Esc"; "Escape" matches nothing
  // here.
  EXPECT_FALSE(CSkinKeyFilter("Enter;Escape").Accepts(CKey(GUI::Key::Esc, nullptr)));
  EXPECT_TRUE(CSkinKeyFilter("a;E").Accepts(CKey(GUI::Key::Character, "E")));
  // "all" accepts even a key without a name, whereas the empty list below accepts not even Enter.
  EXPECT_TRUE(CSkinKeyFilter("all").Accepts(CKey(GUI::Key::Unknown, nullptr)));
  EXPECT_FALSE(CSkinKeyFilter("").Accepts(CKey(GUI::Key::Enter, nullptr)));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ImageFilesTest : public CSkinFixture {};

TEST_F(ImageFilesTest, MasksByExtensionAndFlags) {
  // The content is no valid picture, which is enough because resolving goes by names and existing
  // files and does not decode anything.
  for (const char* name :
       {"knob.png", "knob_mask.png", "panel.bmp", "panel_mask.bmp", "panel_mouse_mask.bmp"})
    Write(name, "x");
  parser.SetBaseDirectory(folder.string().c_str());
  struct CCase {
    std::vector<std::pair<const char*, const char*>> attributes;
    const char* image;
    const char* mask;
    const char* mouseMask;
  };
  // A png's drawing mask file is left out unless ignore_mask_file is "false", while a bmp's is
  // used by default. Names match whatever their case, so "PANEL.bmp" finds panel.bmp.
  // ignore_mask_files drops both masks, but opaque_mouse_mask drops the mouse mask alone.
  const std::vector<CCase> cases = {
      // The drawing mask file stands in for a missing mouse mask file.
      {{{"image", "knob.png"}}, "knob.png", "", "knob_mask.png"},
      {{{"image", "knob.png"}, {"ignore_mask_file", "false"}}, "knob.png", "knob_mask.png", "knob_mask.png"},
      {{{"image", "knob.png"}, {"ignore_mouse_mask_file", "true"}}, "knob.png", "", ""},
      {{{"image", "panel.bmp"}}, "panel.bmp", "panel_mask.bmp", "panel_mouse_mask.bmp"},
      {{{"image", "PANEL.bmp"}}, "panel.bmp", "panel_mask.bmp", "panel_mouse_mask.bmp"},
      {{{"image", "panel.bmp"}, {"ignore_mask_files", "true"}}, "panel.bmp", "", ""},
      {{{"image", "panel.bmp"}, {"opaque_mouse_mask", "1"}}, "panel.bmp", "panel_mask.bmp", ""},
  };
  for (const CCase& c : cases) {
    Containers::CNamedAttributes a;
    for (const auto& [name, value] : c.attributes) a.SetAttribute(name, value);
    const CImageFiles files = ResolveImageFiles(parser, a, {"image"});
    // Resolved paths contain the fixture's folder, so just the file names are compared; an empty
    // path stays empty and means that no file was chosen.
    auto leaf = [](const std::string& path) {
      return path.empty() ? std::string() : std::filesystem::path(path).filename().string();
    };
    SCOPED_TRACE(c.attributes.back().second);
    EXPECT_EQ(leaf(files.image), c.image);
    EXPECT_EQ(leaf(files.mask), c.mask);
    EXPECT_EQ(leaf(files.mouseMask), c.mouseMask);
  }
}

// Cursor files as the shared resources would give them, recording the names asked for.
class CCursorFiles : public GUI::CResourcesManager {
 public:
  Graphics::ICursor* GetCursor(const char* fileName) override {
    // Recorded before the null return, so a test can see which file was asked for although no
    // cursor is ever made.
    asked.emplace_back(fileName);
    return nullptr;
  }
  std::vector<std::string> asked;
};

// PICTURE: resolves its "image" as every picture element does and its "cursor" as every
// widget does, and records what it got.
class CPictureElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    resolved.emplace_back(a.GetAttribute("image"),
                          ResolveImageFiles(handler.GetParser(), a, {"image"}).image);
    // Without this, an element whose cursor is refused would report the file that an earlier
    // element asked for.
    cursors.asked.clear();
    // The caller owns the result. It is null when the name went to CCursorFiles, and deleting null
    // does nothing.
    delete ReadCursor(handler.GetParser(), &cursors, a, handler.GetMessageLog());
    // Appended once per element, like resolved, so the same index in both vectors means the same
    // element.
    cursorFiles.push_back(cursors.asked.empty() ? "" : cursors.asked.back());
    return true;
  }
  bool End(CSkinUIElementsHandler&) override { return true; }
  // As written, as resolved.
  std::vector<std::pair<std::string, std::string>> resolved;
  // The cursor file each one asked the resources for, "" for none.
  std::vector<std::string> cursorFiles;
  CCursorFiles cursors;
};

// Pictures, cursor files and fonts come from the skin's folders only, as its includes do:
// none is read from an absolute path or through a link out of them, also inside a
// collection's items.
TEST_F(ImageFilesTest, PicturesCursorsAndFontsOutsideTheSkinsFoldersAreRefused) {
  namespace fs = std::filesystem;
  for (const char* sub : {"skin/pics", "shared", "elsewhere"}) fs::create_directories(folder / sub);
  for (const char* name : {"skin/pics/in.png", "shared/common.png", "elsewhere/out.png"}) Write(name, "x");
  // One link leads out through a file and the other through a folder, so a check of the written
  // path alone would let both pass.
  fs::create_symlink(folder / "elsewhere/out.png", folder / "skin/link.png");
  fs::create_symlink(folder / "elsewhere", folder / "skin/away");
  const std::string out = (folder / "elsewhere/out.png").string();
  // Three of the eight are read: two spellings of a file in the skin's folder, and an absolute
  // path into the shared folder, which is allowed once it is set as an include folder.
  const struct {
    std::string image;
    bool read;
  } cases[] = {
      {"pics/in.png", true},
      {"PICS/IN.png", true},
      {(folder / "shared/common.png").string(), true},
      {out, false},
      {"../elsewhere/out.png", false},
      {"link.png", false},
      {"away/out.png", false},
      {"pics/../../elsewhere/out.png", false},
  };
  // Each file as a picture, a cursor and a font (which none of them is: a font read is
  // told as one that does not load).
  std::string body;
  for (const auto& c : cases)
    body += "<PICTURE image=\"" + c.image + "\" cursor=\"" + c.image + "\"/><LOAD_FONT file=\"" + c.image +
            "\"/>";
  // The same files again in the item of a collection, which its own parser reads.
  const std::string skin =
      Write("skin/skin.wexml", Skin(body + "<COLLECTION id=\"list\" count=\"1\">" + body + "</COLLECTION>"));
  CPictureElement picture;
  // The handler is given a pointer to a local, so picture must live until the parse is over.
  Handler().AddCustomElement("PICTURE", &picture);
  parser.SetIncludeFolders({(folder / "shared").string()});
  factory->ParseSkin(skin.c_str(), nullptr);
  // The skin's own elements, then the item's (and its prototype's, which plays the content too).
  ASSERT_GE(picture.resolved.size(), 2 * std::size(cases));
  // Counted over all recorded elements rather than fixed, because the item's content may be played
  // more than once.
  std::size_t refused = 0;
  for (std::size_t i = 0; i < picture.resolved.size(); ++i) {
    const auto& [written, resolved] = picture.resolved[i];
    // The content repeats in whole rounds of eight, so element 11 belongs to case 3. The ASSERT_EQ
    // on the written name stops the test if the rounds ever get out of step.
    const auto& c = cases[i % std::size(cases)];
    SCOPED_TRACE(c.image + (i < std::size(cases) ? "" : " in the item"));
    ASSERT_EQ(written, c.image);
    EXPECT_EQ(resolved.empty(), !c.read) << resolved;
    // Also holds for refused files, where both strings are empty.
    EXPECT_EQ(picture.cursorFiles[i], resolved) << "the cursor is the file the picture is";
    refused += !c.read;
  }
  // The fonts read reach the font loader.
  EXPECT_EQ(
      std::count_if(log.lines.begin(), log.lines.end(),
                    [](const std::string& line) { return line.rfind("error Could not load font ", 0) == 0; }),
      picture.resolved.size() - refused);
  // One error for each, naming the file as the skin's folder resolves it.
  for (const char* what : {"picture", "cursor", "font"}) {
    const std::string told = std::string(": outside the skin's folders; the ") + what + " is not read";
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [&](const std::string& line) {
                              // rfind with position 0 tests for a prefix. The refused files lie
                              // under the test's folder too, so their resolved paths begin with
                              // it.
                              return line.rfind("error " + folder.string(), 0) == 0 &&
                                     line.find(told) != std::string::npos;
                            }),
              refused)
        << what;
  }
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// Writes a square of one colour. The bytes of argb run alpha, red, green, blue from the top, and
// cairo wants them as fractions: 0xff00ff00 becomes alpha 1, green 1 and the rest 0, an opaque
// green.
void WritePng(const std::string& path, int size, std::uint32_t argb) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* context = cairo_create(image);
  cairo_set_source_rgba(context, ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0,
                        (argb & 0xff) / 255.0, ((argb >> 24) & 0xff) / 255.0);
  cairo_paint(context);
  // The context goes first, so that drawing is finished before the surface is written out and
  // released.
  cairo_destroy(context);
  cairo_surface_write_to_png(image, path.c_str());
  cairo_surface_destroy(image);
}

TEST_F(ImageFilesTest, TheImageLoadsAtTheScaleWithItsMouseMask) {
  // Real pictures are needed here, because LoadImageWithMasks decodes the files.
  WritePng((folder / "button.png").string(), 8, 0xff00ff00);
  WritePng((folder / "button_mouse_mask.png").string(), 8, 0xffffffff);
  parser.SetBaseDirectory(folder.string().c_str());
  GUI::CResourcesManager resources;
  Containers::CNamedAttributes a;
  a.SetAttribute("image", "button.png");
  a.SetAttribute("image_scaling", "2");
  const CImageFiles files = ResolveImageFiles(parser, a, {"image"});
  EXPECT_TRUE(files.mask.empty());
  EXPECT_EQ(std::filesystem::path(files.mouseMask).filename(), "button_mouse_mask.png");
  CLoadedImage loaded;
  ASSERT_TRUE(LoadImageWithMasks(resources, files, 1.5, loaded));
  ASSERT_NE(loaded.image, nullptr);
  EXPECT_EQ(loaded.image->GetSize().width, 24) << "8 pixels at 1.5 times the image's own 2";
  EXPECT_NE(loaded.mouseMask, nullptr);

  // Setting an attribute again replaces its value, so the same set now names a file that does not
  // exist and the load must report failure.
  a.SetAttribute("image", "missing.png");
  CLoadedImage none;
  EXPECT_FALSE(LoadImageWithMasks(resources, ResolveImageFiles(parser, a, {"image"}), 1.0, none));
  a.SetAttribute("image", "button.png");
  // The mask file is still on disk; the attribute alone must keep it from being loaded.
  a.SetAttribute("opaque_mouse_mask", "true");
  CLoadedImage opaque;
  ASSERT_TRUE(LoadImageWithMasks(resources, ResolveImageFiles(parser, a, {"image"}), 1.0, opaque));
  EXPECT_EQ(opaque.mouseMask, nullptr) << "the whole picture takes the mouse";
}

}  // namespace
}  // namespace SkinUITest
