/*
 * Translates the words of skin attributes into numbers, cursors, key names and image files. Word
 * tables serve the blend, pen, graph and draw styles, each with a default for unknown words. File
 * names go through the parser's search, and what it finds is checked against the skin folders. For
 * pictures, ResolveImageFiles settles which image, drawing mask and mouse mask apply, and
 * LoadImageWithMasks then loads that set at a given scale.
 */
#include "appengine/skinui/attributes/SkinAttributeTables.h"

#include <cairo.h>

#include <cstring>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "core/Path.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/SystemCursor.h"

namespace Wexel::AppEngine::SkinUI {

namespace {

// One row of a lookup table: the word a skin writes and the number it stands for.
struct CWord {
  const char* word;
  int value;
};

// The checks below address the rows by position, so a row added in the middle shifts all that
// follow and stops the build. The values skip 13, so from "multiply" on a row's value is its index
// plus one.
constexpr CWord kBlendModes[] = {
    {"clear", 0},       {"src", 1},         {"src_over", 2},    {"src_in", 3},       {"src_out", 4},
    {"src_atop", 5},    {"dst", 6},         {"dst_over", 7},    {"dst_in", 8},       {"dst_out", 9},
    {"dst_atop", 10},   {"xor", 11},        {"plus", 12},       {"multiply", 14},    {"screen", 15},
    {"overlay", 16},    {"darken", 17},     {"lighten", 18},    {"color_dodge", 19}, {"color_burn", 20},
    {"hard_light", 21}, {"soft_light", 22}, {"difference", 23}, {"exclusion", 24},   {"hue", 25},
    {"saturation", 26}, {"color", 27},      {"value", 28},
};
// The light widget hands the mode to cairo as an operator.
static_assert(kBlendModes[0].value == CAIRO_OPERATOR_CLEAR);
static_assert(kBlendModes[1].value == CAIRO_OPERATOR_SOURCE);
static_assert(kBlendModes[2].value == CAIRO_OPERATOR_OVER);
static_assert(kBlendModes[3].value == CAIRO_OPERATOR_IN);
static_assert(kBlendModes[4].value == CAIRO_OPERATOR_OUT);
static_assert(kBlendModes[5].value == CAIRO_OPERATOR_ATOP);
static_assert(kBlendModes[6].value == CAIRO_OPERATOR_DEST);
static_assert(kBlendModes[7].value == CAIRO_OPERATOR_DEST_OVER);
static_assert(kBlendModes[8].value == CAIRO_OPERATOR_DEST_IN);
static_assert(kBlendModes[9].value == CAIRO_OPERATOR_DEST_OUT);
static_assert(kBlendModes[10].value == CAIRO_OPERATOR_DEST_ATOP);
static_assert(kBlendModes[11].value == CAIRO_OPERATOR_XOR);
static_assert(kBlendModes[12].value == CAIRO_OPERATOR_ADD);
static_assert(CAIRO_OPERATOR_SATURATE == 13, "the one operator without a word");
static_assert(kBlendModes[13].value == CAIRO_OPERATOR_MULTIPLY);
static_assert(kBlendModes[14].value == CAIRO_OPERATOR_SCREEN);
static_assert(kBlendModes[15].value == CAIRO_OPERATOR_OVERLAY);
static_assert(kBlendModes[16].value == CAIRO_OPERATOR_DARKEN);
static_assert(kBlendModes[17].value == CAIRO_OPERATOR_LIGHTEN);
static_assert(kBlendModes[18].value == CAIRO_OPERATOR_COLOR_DODGE);
static_assert(kBlendModes[19].value == CAIRO_OPERATOR_COLOR_BURN);
static_assert(kBlendModes[20].value == CAIRO_OPERATOR_HARD_LIGHT);
static_assert(kBlendModes[21].value == CAIRO_OPERATOR_SOFT_LIGHT);
static_assert(kBlendModes[22].value == CAIRO_OPERATOR_DIFFERENCE);
static_assert(kBlendModes[23].value == CAIRO_OPERATOR_EXCLUSION);
static_assert(kBlendModes[24].value == CAIRO_OPERATOR_HSL_HUE);
static_assert(kBlendModes[25].value == CAIRO_OPERATOR_HSL_SATURATION);
static_assert(kBlendModes[26].value == CAIRO_OPERATOR_HSL_COLOR);
static_assert(kBlendModes[27].value == CAIRO_OPERATOR_HSL_LUMINOSITY);

// The comparison is exact and case matters; a null word gives the default, just as an unknown one
// does.
template <std::size_t N>
int Lookup(const CWord (&table)[N], const char* word, int otherwise) noexcept {
  if (!word) return otherwise;
  for (const CWord& row : table) {
    if (std::strcmp(row.word, word) == 0) return row.value;
  }
  return otherwise;
}

// These tables leave out the number their reader falls back to: 0 for pen and graph styles, 2 for
// draw styles.
constexpr CWord kPenStyles[] = {{"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}};
constexpr CWord kGraphStyles[] = {{"bargraph", 1}, {"filled", 2}};
constexpr CWord kDrawStyles[] = {{"points", 0}, {"wireframe", 1}};

void Warn(Core::IMessageLog* log, const std::string& text) {
  if (log) log->Log(Core::kMessageWarning, text.c_str(), 0);
}

// A file found that the skin may read: one outside its folders is refused as an include is.
std::string Confined(CSkinParser& parser, const Core::CCharString& found, const char* written,
                     const char* what) {
  // found is what gets checked and returned, while written is the skin's own text, used for the
  // report. An empty result means refused.
  if (parser.IsInsideSkinFolders(found.CStr())) return found.CStr();
  parser.ReportOutsideSkinFolders(written, what);
  return "";
}

}  // namespace

// The default, 2, is "src_over".
int ReadBlendMode(const char* word) noexcept { return Lookup(kBlendModes, word, 2); }
int ReadPenStyle(const char* word) noexcept { return Lookup(kPenStyles, word, 0); }
int ReadGraphStyle(const char* word) noexcept { return Lookup(kGraphStyles, word, 0); }
int ReadDrawStyle(const char* word) noexcept { return Lookup(kDrawStyles, word, 2); }

std::string FindReadableSkinFile(CSkinParser& parser, const char* path, const char* what) {
  // One retry in the folder without regard to case, as every skin path gets.
  const Core::CCharString found = parser.FindSkinFile(path);
  // A path the search does not find comes back as written, so for a path that is not empty, an
  // empty result means refused and already reported, not missing.
  return found.IsEmpty() ? std::string(path) : Confined(parser, found, path, what);
}

int FindSystemCursor(const char* word) noexcept {
  if (!word) return -1;
  // The name list ends at the first null; the index found is the one CreateSystemCursor takes.
  for (int index = 0; const char* name = GUI::GetStandardCursorName(index); ++index) {
    if (std::strcmp(name, word) == 0) return index;
  }
  return -1;
}

Graphics::ICursor* ReadCursor(CSkinParser& parser, GUI::IResourcesManager* resources,
                              const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log) {
  std::unique_ptr<char[]> path(parser.GetPathAttribute(attributes, "cursor"));
  if (!path || !*path.get()) return nullptr;
  const char* text = path.get();
  // The prefix is looked for anywhere in the text, so a folder put before it does no harm:
  // "skin/system::hand" gives "hand".
  if (const char* system = std::strstr(text, "system::")) {
    const char* word = system + std::strlen("system::");
    const int index = FindSystemCursor(word);
    if (index < 0) {
      Warn(log, std::string("'") + word + "': unknown system cursor. Using default cursor instead.");
      return nullptr;
    }
    return GUI::CreateSystemCursor(index);
  }
  const std::string file = FindReadableSkinFile(parser, text, "cursor");
  // No warning here, since the refusal has been reported by the parser.
  if (file.empty()) return nullptr;
  // Without a resources manager the cursor counts as not loaded and gets the same warning.
  Graphics::ICursor* cursor = resources ? resources->GetCursor(file.c_str()) : nullptr;
  if (!cursor) Warn(log, std::string("'") + text + "': could not load cursor. Using default cursor instead.");
  return cursor;
}

// A character key is named by its text, or by its single character when it has no text; 0 and 0xFF
// count as no character. Other keys have a name only from Enter to F20 in the order of the key
// codes. An empty name means that no filter list can match the event.
std::string GetKeyEventName(const GUI::IKeyEvent& event) {
  const int key = event.GetKey();
  if (key == GUI::Key::Character) {
    const char* text = event.GetText();
    if (text && *text) return std::string(text);
    const unsigned character = event.GetChar();
    return character != 0xFF && character != 0 ? std::string(1, static_cast<char>(character)) : std::string();
  }
  if (key < GUI::Key::Enter || key > GUI::Key::F20) return "";
  return GUI::GetKeyName(key);
}

bool CSkinKeyFilter::Accepts(const GUI::IKeyEvent& event) const {
  // "all" is tested before the name, so it accepts even events without one.
  if (m_filter == "all") return true;
  const std::string name = GetKeyEventName(event);
  if (name.empty()) return false;
  std::size_t start = 0;
  // Walks the pieces between semicolons. With "a;b" and the key "b", the first piece fails, start
  // moves to 2, and the last piece, which has no semicolon after it, matches. Pieces must match
  // whole. An empty filter accepts nothing, and the semicolon key itself cannot be listed.
  while (start <= m_filter.size()) {
    const std::size_t end = m_filter.find(';', start);
    const std::size_t length = (end == std::string::npos ? m_filter.size() : end) - start;
    if (m_filter.compare(start, length, name) == 0 && length == name.size()) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

namespace {

// Takes ownership of path, which the parser hands over as a new array; null gives an empty string.
std::string TakePath(CSkinParser& parser, char* path) {
  std::unique_ptr<char[]> owned(path);
  return owned ? FindReadableSkinFile(parser, owned.get(), "picture") : std::string();
}

// The mask next to the image found, when the written names differ from the files in case.
std::string MaskBesideImage(CSkinParser& parser, const std::string& image, const char* suffix) {
  if (image.empty()) return "";
  // Built from the image's found name rather than the written one: "Knob.png" with "_mask" is
  // searched as "Knob_mask.png". If there is no such file the result is empty, so the caller can
  // try its next choice.
  Core::Path::CPathString candidate(image.c_str());
  Core::Path::InsertBeforeExtension(candidate, suffix);
  Core::CCharString found = parser.FindSkinFile(candidate.CStr());
  return found.IsEmpty() ? std::string() : Confined(parser, found, candidate.CStr(), "picture");
}

bool HasExtension(const std::string& path, const char* extension) {
  const std::size_t n = std::strlen(extension);
  // The size test keeps the subtraction from wrapping on short paths. Case matters: "a.PNG" does
  // not end in ".png".
  return path.size() >= n && path.compare(path.size() - n, n, extension) == 0;
}

}  // namespace

CImageFiles ResolveImageFiles(CSkinParser& parser, const Containers::IConstNamedAttributes& attributes,
                              const std::vector<const char*>& parts) {
  CImageFiles files;
  // "ignore_mask_files" switches off both masks, while the two singular attributes each switch off
  // one.
  const bool ignoreBoth = IsTrue(attributes.GetAttribute("ignore_mask_files"));
  const char* ignoreMask = attributes.GetAttribute("ignore_mask_file");
  const bool ignoreDrawingMask = ignoreBoth || IsTrue(ignoreMask);
  const bool ignoreMouseMask = ignoreBoth || IsTrue(attributes.GetAttribute("ignore_mouse_mask_file"));
  files.opaqueMouseMask = IsTrue(attributes.GetAttribute("opaque_mouse_mask"));
  ReadNumber(attributes.GetAttribute("image_scaling"), files.scaling);
  files.image = TakePath(parser, parser.GetPathAttributeFromParts(attributes, parts));
  // Pictures that carry their own transparency need no mask, unless asked for one.
  const bool ownAlpha = HasExtension(files.image, ".png") || HasExtension(files.image, ".svg");
  // An explicit "false" differs from an absent attribute here: "knob.png" gets a drawing mask only
  // with "false", while "knob.bmp" gets one looked up in both cases.
  const bool maskAsked = ignoreMask && std::strcmp(ignoreMask, "false") == 0;
  if (!ignoreDrawingMask && (!ownAlpha || maskAsked)) {
    files.mask = TakePath(parser, parser.GetPathAttributeWithSuffixes(attributes, parts, {"_mask"}));
    if (files.mask.empty()) files.mask = MaskBesideImage(parser, files.image, "_mask");
  }
  // An opaque mouse mask needs no file. Otherwise three sources are tried in order: the mask named
  // through the attributes, "_mouse_mask" beside the image, and last the drawing mask's "_mask".
  // The last applies even when the drawing mask itself is ignored.
  if (!files.opaqueMouseMask && !ignoreMouseMask) {
    files.mouseMask =
        TakePath(parser, parser.GetPathAttributeWithSuffixes(attributes, parts, {"_mouse", "_mask"}));
    if (files.mouseMask.empty()) files.mouseMask = MaskBesideImage(parser, files.image, "_mouse_mask");
    if (files.mouseMask.empty()) files.mouseMask = MaskBesideImage(parser, files.image, "_mask");
  }
  return files;
}

bool LoadImageWithMasks(GUI::IResourcesManager& resources, const CImageFiles& files, double scale,
                        CLoadedImage& loaded) {
  Graphics::IGraphicResourcesManager& graphics = resources.GetGraphicResourcesManager();
  // The picture's own scaling multiplies the caller's, and image and mouse mask share the product
  // so that they keep the same size.
  const double at = scale * files.scaling;
  bool hasAlpha = false;
  loaded.image.reset(files.image.empty()
                         ? nullptr
                         : graphics.GetImageWithMask(files.image.c_str(), files.mask.c_str(), at, hasAlpha));
  loaded.hasAlpha = hasAlpha;
  // Cleared first, so a reused loaded does not keep the mouse mask of an earlier picture.
  loaded.mouseMask.reset();
  if (!files.opaqueMouseMask) {
    // A named mouse mask is loaded even if the image failed. Without one, the mouse mask is made
    // from the image file itself, which needs a loaded image; with neither there is none.
    if (!loaded.image || !files.mouseMask.empty()) {
      if (!files.mouseMask.empty())
        loaded.mouseMask.reset(graphics.GetMonochromeBitmap(files.mouseMask.c_str(), at));
    } else {
      loaded.mouseMask.reset(graphics.GetMonochromeBitmap(files.image.c_str(), at));
    }
  }
  // Only the image decides the result; a mouse mask that did not load is left null without failing
  // the call.
  return loaded.image != nullptr;
}

}  // namespace Wexel::AppEngine::SkinUI
