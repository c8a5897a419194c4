// LOAD_FONT: a font file the skin's texts may use, among the process's own fonts while
// the skin is loaded.
#include <memory>
#include <string>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/elements/SkinElements.h"
#include "gui/graphics/text/PrivateFonts.h"

namespace Wexel::AppEngine {

namespace {

bool StartLoadFont(CSkinUIElementsHandler& h, const Containers::IConstNamedAttributes& a) {
  std::unique_ptr<char[]> path(h.GetParser().GetPathAttribute(a, "file"));
  if (!path || !*path.get()) {
    h.Error("Cannot load font. \"file\" attribute missing.");
    return false;
  }
  // A font outside the skin's folders is refused, ignore_missing or not: it is not missing.
  const std::string file = SkinUI::FindReadableSkinFile(h.GetParser(), path.get(), "font");
  if (file.empty()) return false;
  // Counted per file: a reload adds one use after the clear took its own away, and
  // another skin's use of the same file stays.
  if (Graphics::AddPrivateFont(file.c_str())) {
    h.GetHost().AddFontFile(file.c_str());
    return true;
  }
  const char* ignore = a.GetAttribute("ignore_missing");
  if (ignore && std::string(ignore) == "true") return true;
  h.Error(std::string("Could not load font ") + path.get());
  return false;
}

}  // namespace

// Outside the element frames: it places nothing.
void SkinUI::RegisterFontElement(CSkinUIElementsHandler& h) {
  h.GetParser().RegisterBeginElementHandler(
      "LOAD_FONT", [&h](const Containers::IConstNamedAttributes& a) { return StartLoadFont(h, a); });
  h.GetParser().RegisterEndElementHandler("LOAD_FONT", [] { return true; });
}

}  // namespace Wexel::AppEngine
