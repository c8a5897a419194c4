// A plug-in GUI object shown as a plug-in editor, and the editor built for a hosted plug-in that
// has none of its own: a skin GUI connected to that plug-in instead of to a plug-in core.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plugin/AudioPlugin.h"
#include "plugin/PluginGUI.h"

namespace Wexel::Audio::Plugin {

// Forwards to a GUI object it does not own.
class CPluginEditor : public IPluginEditor {
 public:
  explicit CPluginEditor(IPluginGUI& gui) : m_gui(&gui) {}

  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeEvents() override { return m_gui->GetSizeChangedEvents(); }
  bool Open(void* parent) override;
  void Close() override { m_gui->Close(); }
  bool SetScaleFactor(double scale) override;
  // The skin animates on its own timers.
  void Idle() override {}

 private:
  IPluginGUI* m_gui;
};

// What the slot that hosts a plug-in needs of the editor it builds for it.
class IHostedPluginEditor {
 public:
  // Null disconnects; the same plug-in again changes nothing.
  virtual void SetEditedPlugin(IAudioPlugin* plugin) = 0;
  // An unchanged path does nothing; a new one reloads an open editor.
  virtual void SetSkinFilePath(const std::string& path) = 0;
  virtual IPluginEditor& GetPluginEditor() = 0;
  virtual ~IHostedPluginEditor() = default;
};

// Builds the editor of a plug-in without one; set by the product, whose GUI layer the hosting
// code cannot reach.
using HostedEditorMaker = std::function<std::unique_ptr<IHostedPluginEditor>(IAudioPlugin& plugin)>;

}  // namespace Wexel::Audio::Plugin
