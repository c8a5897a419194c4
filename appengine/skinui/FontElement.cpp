// LOAD_FONT: a font file the skin's texts may use, among the process's own fonts while
// the skin is loaded.
#include <memory>
#include <string>

#include "appengine/skinui/SkinUIElementsHandler.h"
#include "gui/graphics/text/PrivateFonts.h"

namespace Wexel::AppEngine {

namespace {

// One use of the file fewer when the skin closes.
class CRemoveFontCommand : public Core::ICommand {
 public:
  explicit CRemoveFontCommand(std::string path) : m_path(std::move(path)) {}
  void Execute() override { Graphics::RemovePrivateFont(m_path.c_str()); }

 private:
  std::string m_path;
};

bool StartLoadFont(CSkinUIElementsHandler& h, const Containers::IConstNamedAttributes& a) {
  std::unique_ptr<char[]> path(h.GetParser().GetPathAttribute(a, "file"));
  if (!path || !*path.get()) {
    h.Error("Cannot load font. \"file\" attribute missing.");
    return false;
  }
  // Counted per file: a reload adds one use after the close took its own away, and
  // another skin's use of the same file stays.
  if (Graphics::AddPrivateFont(path.get())) {
    h.GetHost().AddCloseCommand(new CRemoveFontCommand(path.get()));
    return true;
  }
  const char* ignore = a.GetAttribute("ignore_missing");
  if (ignore && std::string(ignore) == "true") return true;
  h.Error(std::string("Could not load font ") + path.get());
  return false;
}

}  // namespace

void CSkinUIElementsHandler::RegisterFontElement() {
  m_parser->RegisterBeginElementHandler(
      "LOAD_FONT", [this](const Containers::IConstNamedAttributes& a) { return StartLoadFont(*this, a); });
  m_parser->RegisterEndElementHandler("LOAD_FONT", [] { return true; });
}

}  // namespace Wexel::AppEngine
