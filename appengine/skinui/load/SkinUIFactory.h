// Runs the two passes of a skin load over one parser: pass 1 records what the skin
// refers to, pass 2 builds the model and the widgets; answers the root element "SKIN".
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine {

// Lives as long as its skin widget and is reused for every load; used on the loading
// thread only.
class CSkinUIFactory {
 public:
  // None is owned; parent (may be null) is the skin this one is nested in.
  CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* skinWidget,
                 GUI::IResourcesManager* resources, ISkinUI* parent);
  CSkinUIFactory(const CSkinUIFactory&) = delete;
  CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;
  ~CSkinUIFactory();

  bool PreParseModel(const char* path);
  bool PreParseModelString(const char* markup);
  // Pass 2, after pass 1 when it has not run; state (may be null) is the model state
  // to restore. Both leave the model-parsed mark cleared.
  bool ParseSkin(const char* path, CModelState* state);
  bool ParseSkinString(const char* markup, CModelState* state);
  // A default state and empty stacks.
  void ResetState();
  bool IsModelParsed() const noexcept { return m_modelParsed; }
  // The next pass 2 runs pass 1 first (the pre-parsed skin was another one).
  void ForgetModel() noexcept { m_modelParsed = false; }
  CSkinUIElementsHandler& GetHandler() noexcept { return m_handler; }

 private:
  bool PreParse(const std::function<bool()>& parse, const char* message);
  bool Parse(const std::function<bool()>& parse, const char* message, CModelState* state);
  void RegisterRoot();
  bool PreParseRoot(const Containers::IConstNamedAttributes& attributes);
  bool StartSkin(const Containers::IConstNamedAttributes& attributes);
  bool EndSkin();

  Core::IMessageLog* m_log;
  CSkinParser* m_parser;
  bool m_modelParsed = false;
  ISkinWidget* m_skinWidget;
  bool m_rootHost = false;
  bool m_rootLightWidget = false;
  CSkinUIElementsHandler m_handler;
};

}  // namespace Wexel::AppEngine
