// A light widget that shows another skin inside a skin: loaded from a file or inline
// markup, reloaded when its source changes (at once while the parent is not open, else
// through the model's invoker), with a model of its own that takes in the parent's
// objects it refers to.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "appengine/document/ModelState.h"
#include "appengine/document/SkinParserContext.h"
#include "appengine/skinui/handler/HandlerState.h"
#include "appengine/skinui/load/InternalSkinLightWidget.h"
#include "appengine/skinui/load/SkinData.h"
#include "appengine/skinui/load/SubSkinPersistence.h"
#include "gui/windowing/ResourcesManager.h"
#include "serialization/MessageLog.h"

namespace Wexel::AppEngine {

class ISkinCustomElement;

class CGUISubSkinLightWidget : public CInternalSkinLightWidget,
                               public ISkinWidget,
                               public virtual Core::IDisconnect,
                               public ISubSkinSource {
 public:
  enum ESource : int { kFile = 0, kInline = 1 };

  // parent: the hosting skin; state: where the element stands; context (owned, may be
  // null): what the nested parser inherits; folder: that of the declaring skin.
  CGUISubSkinLightWidget(ISkinUI& parent, const CHandlerState& state, CSkinParserContext* context,
                         GUI::IResourcesManager* resources, std::string folder);
  CGUISubSkinLightWidget(const CGUISubSkinLightWidget&) = delete;
  CGUISubSkinLightWidget& operator=(const CGUISubSkinLightWidget&) = delete;
  ~CGUISubSkinLightWidget() override;

  void SetRootPath(const char* path);
  void AddActionFactory(const char* name, ICustomActionFactory* factory);
  void AddCustomElement(const char* name, ISkinCustomElement* element);
  // The element's "src" (also the fall-back when a file does not load) and markup.
  void Declare(const std::string& file, const std::string& markup);
  // The source the element starts with, not loaded yet.
  void Select(int index, const std::string& source);
  // Pass 1 of the nested skin: the identifiers it refers to go to required.
  bool PreParse(const std::string& source, int index, ISkinModelExposure& required);

  // Every change of source; state (may be null) is restored by the load.
  void RequestLoad(const std::string& source, int index, const CModelState* state);
  bool LoadIfNeeded() { return m_loaded || Reload(); }
  bool Reload();
  void SetLoadEnabled(bool enabled);
  bool IsLoadEnabled() const noexcept { return m_loadEnabled; }
  bool IsLoaded() const noexcept { return m_loaded; }
  int GetCurrentIndex() const noexcept { return m_index; }
  const std::string& GetCurrentSourceText() const { return m_sources[m_index]; }
  // Each gives its text only while its form is the current one.
  const char* GetFileSource() const { return m_index == kFile ? m_sources[kFile].c_str() : ""; }
  const char* GetInlineSource() const { return m_index == kInline ? m_sources[kInline].c_str() : ""; }
  Core::IEventProvider& GetFileEvents() noexcept { return m_fileEvents; }
  Core::IEventProvider& GetInlineEvents() noexcept { return m_inlineEvents; }
  Core::IEventProvider& GetLoadedChangedEvents() noexcept { return m_loadedEvents; }
  CGUISkinData& GetNestedData() noexcept { return m_data; }
  std::size_t GetQueuedCount() const noexcept { return m_queue.size(); }
  bool HasPendingRequest() const noexcept { return m_pending != nullptr; }

  // ISkinWidget
  ISkinUI& GetSkinUI() override { return m_data; }
  GUI::ILightWidget* GetLightRoot() override { return this; }
  GUI::IWidget* GetNativeWidget() override { return nullptr; }
  void SetSkinInformation(const CSkinInformation& information) override {
    m_info = information;
    m_data.SetOwnReportBoxes(true, m_info);
  }
  void SetBackground(Graphics::I2DGraphics* background) override {
    delete CInternalSkinLightWidget::SetBackground(background);
  }
  bool IsUIOpen() override { return m_data.IsUIOpen(); }
  Core::IEventProvider* GetUIOpenEvents() override { return &m_data.GetOpenEvents(); }
  void SetRightClickAction(Core::ICommand* action, bool owned) override {
    GetSkinMouseTarget().SetRightClickAction(action, owned);
  }

  // ISubSkinSource
  int GetSourceType() override { return m_index; }
  std::string GetSource() override { return m_sources[m_index]; }
  std::string GetDeclaredFile() override { return m_declaredFile; }
  std::string GetDeclaredMarkup() override { return m_declaredMarkup; }
  std::string GetDeclaringFolder() override { return m_folder; }
  ISkinModel& GetModel() override { return m_data.GetModel(); }
  void Reload(int sourceType, const std::string& source, const CModelState& state) override {
    RequestLoad(source, sourceType, &state);
  }
  Core::IEventProvider& GetSourceEvents() override { return m_fileEvents; }
  Core::IEventProvider& GetLoadedEvents() override { return m_loadedEvents; }

  void Disconnect() override;

 private:
  struct CRequest {
    std::unique_ptr<CModelState> state;
  };

  bool Load(const CModelState* state);
  bool LoadSource(const std::string& text, int index, const CModelState& state, bool& report);
  bool ShareParentObjects();
  void Unload();
  void Report(const std::string& boxName, const std::string& fileName);
  void Post(std::unique_ptr<CRequest> request);
  void RunQueued(CRequest* request);
  bool LoadsAtOnce();
  std::string Normalized(const std::string& path) const;
  void SetLoaded(bool loaded);
  void OnParentEnabled();

  ISkinUI& m_parent;
  CGUISkinData* m_parentData;
  CHandlerState m_state;
  std::unique_ptr<CSkinParserContext> m_context;
  GUI::IResourcesManager* m_resources;
  std::string m_folder;
  std::string m_rootPath;
  std::string m_declaredFile, m_declaredMarkup;
  std::string m_sources[2];
  int m_index = kFile;
  bool m_loadEnabled = true;
  bool m_loaded = false;
  bool m_connected = true;
  CoreUtilities::CMemMessageLog m_log;
  CSkinInformation m_info;
  CGUISkinData m_data;
  std::vector<std::pair<std::string, std::unique_ptr<ICustomActionFactory>>> m_actionFactories;
  std::vector<std::pair<std::string, ISkinCustomElement*>> m_customElements;
  std::vector<std::pair<Layout::IGroupLayoutCell*, Layout::ILayoutCell*>> m_outerCells;
  std::vector<std::pair<GUI::ILightWidget*, GUI::ILightWidget*>> m_outerLights;
  std::vector<std::unique_ptr<CRequest>> m_queue;
  std::unique_ptr<CRequest> m_pending;
  // Cleared when the widget goes or disconnects: a posted load then does nothing.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  Core::CEventProvider m_fileEvents, m_inlineEvents, m_loadedEvents;
  Core::TCommand<CGUISubSkinLightWidget> m_parentEnable{this, &CGUISubSkinLightWidget::OnParentEnabled};
};

}  // namespace Wexel::AppEngine
