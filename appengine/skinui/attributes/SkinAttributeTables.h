// The fixed vocabularies of skin attributes: system cursors and cursor files, blend
// modes, pen, graph and draw styles, the import mask of nested content, key names and
// the key filter, an image attribute with its drawing and mouse masks, and the files a
// skin may read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appengine/document/SkinParser.h"
#include "gui/graphics/cursors/Cursor.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/windowing/Events.h"
#include "gui/windowing/KeyEventsManager.h"
#include "gui/windowing/ResourcesManager.h"

namespace Wexel::AppEngine::SkinUI {

// The file a skin names for reading (what it is, for the message: "picture", "cursor",
// "font"), found as every skin path is; "" with an error when it lies outside the skin's
// folders, also through a link, as an include there is; path itself when there is no such
// file, so that the load finds nothing either.
std::string FindReadableSkinFile(CSkinParser& parser, const char* path, const char* what);

// The index of a "system::" word (0 "normal" to 13 "open_hand"), -1 for another word.
int FindSystemCursor(const char* word) noexcept;
// "cursor": a system cursor after "system::", else a cursor file relative to the skin;
// null (with a warning for a word or file that does not work, an error for a file outside
// the skin's folders) leaves the default.
// The caller owns the cursor.
Graphics::ICursor* ReadCursor(CSkinParser& parser, GUI::IResourcesManager* resources,
                              const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log);

// Compositing operators, numbered as cairo's; any other word is 2 (over).
int ReadBlendMode(const char* word) noexcept;
// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4, else 0 (solid).
int ReadPenStyle(const char* word) noexcept;
// "bargraph" 1, "filled" 2, else 0 (line).
int ReadGraphStyle(const char* word) noexcept;
// "points" 0, "wireframe" 1, else 2 (solid).
int ReadDrawStyle(const char* word) noexcept;
// The name of a key event's key: its character for a character key, the table's word
// for the others, "" outside the table. "Cmd" has no key here.
std::string GetKeyEventName(const GUI::IKeyEvent& event);

// "all", or key names separated by ';'.
class CSkinKeyFilter : public GUI::IKeyEventFilter {
 public:
  explicit CSkinKeyFilter(const char* filter) : m_filter(filter ? filter : "") {}
  bool Accepts(const GUI::IKeyEvent& event) const override;

 private:
  std::string m_filter;
};

// The files behind an image attribute (with the creator's state suffixes).
struct CImageFiles {
  std::string image;
  // Empty: no mask file.
  std::string mask;
  std::string mouseMask;
  // No mouse mask at all: the whole picture takes the mouse.
  bool opaqueMouseMask = false;
  double scaling = 1.0;
};
CImageFiles ResolveImageFiles(CSkinParser& parser, const Containers::IConstNamedAttributes& attributes,
                              const std::vector<const char*>& parts);

struct CLoadedImage {
  std::unique_ptr<Graphics::ISharedBitmap> image;
  std::unique_ptr<Graphics::ISharedBitmap> mouseMask;
  // False when the loader found the picture opaque.
  bool hasAlpha = true;
};
// Loads the files at scale times the image's own scaling; false when the image does
// not load.
bool LoadImageWithMasks(GUI::IResourcesManager& resources, const CImageFiles& files, double scale,
                        CLoadedImage& loaded);

}  // namespace Wexel::AppEngine::SkinUI
