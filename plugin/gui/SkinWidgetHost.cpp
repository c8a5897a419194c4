/*
 * Puts the skin engine's widget behind the interface the editor controller uses, and limits what a
 * skin's scripts and includes can reach. Most calls go straight to the one widget the host owns.
 * Script folders are only stored when set; PreParse turns them into a sandbox for the skin at hand
 * before loading it, so they must be set before that call to count for it. A separate record class
 * reads saved state without a widget.
 */
#include "appengine/skinui/elements/CustomWidgetElements.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "plugin/gui/SkinHostWindow.h"
#include "scripting/ASAppScriptEngine.h"
#include "scripting/SkinScriptEngine.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/display/GraphElements.h"
#include "widgets/opengl/View3DElements.h"

namespace Wexel::Audio::Plugin {

namespace {

// The skin widget's state layout, read on a host thread.
class CSkinStateRecord : public Serialization::ISerializable {
 public:
  // The state is written even when the version failed, since WriteObject stands before "&& ok";
  // the result still reports the failure. A record that read no state writes none, so a missing
  // state stays missing instead of turning into an empty one.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("version", m_version);
    if (m_hasState) ok = stream.WriteObject("state", m_state) && ok;
    return ok;
  }
  // Succeeds for a stream without a state as well; m_hasState keeps that difference for the later
  // SerializeTo.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    stream.ReadInt("version", m_version);
    m_hasState = stream.ReadObject("state", m_state);
    return true;
  }

 private:
  std::int32_t m_version = 2;
  bool m_hasState = false;
  AppEngine::CModelState m_state;
};

// Adds three things to plain forwarding: guards for a window that is not there, the script
// confinement, and the editor's own elements.
class CSkinWidgetHost : public ISkinHostWindow {
 public:
  // Runs before a skin can be loaded through this host, so the parser's handler already has the
  // editor's elements when the first skin is read.
  CSkinWidgetHost() { AddEditorSkinElements(m_skin.GetFactory().GetHandler()); }
  bool IsCreated() override { return m_skin.IsCreated(); }
  bool CreateInParent(GUI::NativeHandle parent) override { return m_skin.CreateInParent(parent); }
  void Reparent(GUI::NativeHandle parent) override {
    // Without a window this does nothing and the parent is not remembered; CreateInParent has to
    // name it again.
    if (m_skin.IsCreated()) GUI::SetParentWindow(m_skin.GetHandle(), parent);
  }
  void DestroyWindow() override {
    if (m_skin.IsCreated()) m_skin.Destroy();
  }
  GUI::NativeHandle GetHandle() override { return m_skin.IsCreated() ? m_skin.GetHandle() : 0; }
  void Show(bool shown) override { m_skin.Show(shown); }
  bool IsShown() override { return m_skin.IsShown(); }
  void SetPosition(const Core::C2DPoint& position) override { m_skin.SetPosition(position); }
  void SetSize(const Core::C2DSize& size) override { m_skin.SetSize(size); }
  Core::C2DSize GetSize() override { return m_skin.GetSize(); }
  Core::IEventProvider& GetSizeEvents() override { return m_skin.GetSizeEvents(); }
  Core::IEventProvider& GetCreatedEvents() override { return m_skin.GetCreatedEvents(); }
  Core::IEventProvider& GetDestroyedEvents() override { return m_skin.GetDestroyedEvents(); }
  void BringToFront() override { m_skin.BringToFront(); }
  double GetDisplayScale() override { return Graphics::GetDisplayScale(); }

  System::IThreadInvoker& GetInvoker() override { return *m_skin.GetThreadInvoker(); }
  System::ITimerProvider& GetTimers() override { return *m_skin.GetTimerProvider(); }

  // Confinement comes first because scripts can already run at build time, during the load.
  // OpenSkin does not set it up itself, so it works with the engine factories left by the last
  // PreParse.
  AppEngine::ISkinModelExposure* PreParse(const char* path) override {
    ConfineScripts(path);
    return m_skin.LoadSkin(path);
  }
  // Takes a copy and changes nothing for a skin already loaded; the next PreParse reads it.
  void SetScriptFolders(const CSkinScriptFolders& folders) override { m_scriptFolders = folders; }
  bool OpenSkin(const char* path, double zoom) override { return m_skin.OpenSkin(path, zoom, true); }
  void CloseSkin() override { m_skin.CloseSkin(); }
  bool IsSkinOpen(const char* path, double zoom) override { return m_skin.IsSkinOpen(path, zoom); }
  // Never null here, as it is the address of the widget's own model; the interface allows null for
  // other hosts.
  AppEngine::ISkinModel* GetSkinModel() override { return &m_skin.GetSkinData().GetModel(); }
  AppEngine::CSkinInformation GetSkinInformation() override { return m_skin.GetSkinInformation(); }
  void SetVariable(const char* name, const char* value) override { ModelFactory().SetVariable(name, value); }
  bool RegisterActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                             bool owned) override {
    return ModelFactory().RegisterActionFactory(name, factory, owned);
  }
  bool UnregisterActionFactory(const char* name) override {
    return ModelFactory().UnregisterActionFactory(name);
  }
  void AddCustomWidgetFactory(const char* name, AppEngine::ICustomWidgetFactory* factory,
                              bool owned) override {
    AppEngine::AddCustomWidgetFactory(m_skin.GetFactory().GetHandler(), name, factory, owned ? 1 : 0);
  }
  // The widget is its own state object, so reading into it changes the live skin. NewStateRecord
  // shares nothing with the widget, which is what lets it be filled on another thread.
  Serialization::ISerializable& GetState() override { return m_skin; }
  std::unique_ptr<Serialization::ISerializable> NewStateRecord() override {
    return std::make_unique<CSkinStateRecord>();
  }
  void EnableModel(bool enable) override { m_skin.GetSkinData().GetModel().Enable(enable); }
  void SetStateTarget(DataModel::ICustomPropertyFactory* target) override { m_skin.SetStateTarget(target); }
  Core::ICapture& GetCapture() override { return m_skin.GetSkinData(); }
  std::uint32_t GetChangeCount() override { return m_skin.GetChangeCount(); }
  Core::IEventProvider& GetStateModifiedEvents() override {
    return m_skin.GetSkinData().GetModel().GetStateModifiedEvents();
  }

 private:
  AppEngine::CSkinModelFactory& ModelFactory() { return m_skin.GetFactory().GetHandler().GetModelFactory(); }

  // Skins are outside input (user skins, skins named by presets): their scripts, at build time
  // and while the skin runs, reach only the skin's folder and the given folders.
  void ConfineScripts(const char* path) {
    // Starts empty for each skin, so the folder of the skin loaded before is not carried over.
    AngelScriptEngine::CScriptSandbox sandbox;
    const std::string skin = path ? path : "";
    const std::size_t slash = skin.rfind('/');
    // The closing slash is kept: "/skins/Blue/main.skin" gives "/skins/Blue/". A null path or one
    // without a slash leaves the sandbox without a skin folder.
    if (slash != std::string::npos) sandbox.SetSkinFolder(skin.substr(0, slash + 1));
    if (!m_scriptFolders.factoryData.empty()) sandbox.SetFactoryDataFolder(m_scriptFolders.factoryData);
    for (const std::string& folder : m_scriptFolders.user)
      if (!folder.empty()) sandbox.AddUserFolder(folder);
    // The run-time factory is one object for the host's life and gets a new sandbox, while the
    // build-time factory takes its sandbox in the constructor and is therefore made anew.
    m_runTime.SetSandbox(sandbox);
    ModelFactory().SetScriptEngineFactory(&m_runTime);
    m_buildTime = std::make_unique<AngelScriptEngine::CSkinScriptEngineFactory>(sandbox);
    // Has to follow the assignment directly: that destroyed the previous factory, and the parser
    // holds a bare pointer to it until this call.
    m_skin.GetParser().SetScriptEngineFactory(m_buildTime.get());
    // Includes, like scripts, read only the skin's folder and the product's folders.
    std::vector<std::string> includes = m_scriptFolders.user;
    includes.push_back(m_scriptFolders.factoryData);
    m_skin.GetParser().SetIncludeFolders(includes);
  }

  CSkinScriptFolders m_scriptFolders;
  // Before the widget: its model and parser use them until it is gone.
  AppEngineAngelScript::CASAppScriptEngineFactory m_runTime;
  // Null until the first PreParse and replaced by each one after it.
  std::unique_ptr<AngelScriptEngine::CSkinScriptEngineFactory> m_buildTime;
  AppEngine::CGUISkinWidget m_skin;
};

}  // namespace

std::unique_ptr<ISkinHostWindow> CreateSkinWidgetHost() { return std::make_unique<CSkinWidgetHost>(); }

// Adds to whichever handler it is given and keeps nothing, so every handler that reads editor
// skins needs its own call.
void AddEditorSkinElements(AppEngine::CSkinUIElementsHandler& handler) {
  DataModel::GUIWidgets::AddControlElements(handler);
  DataModel::GUIWidgets::AddDisplayElements(handler);
  DataModel::GUIWidgets::AddOpenGLElements(handler);
}

}  // namespace Wexel::Audio::Plugin
