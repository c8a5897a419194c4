// Dragging model objects out of a skin's widgets and dropping objects and files on
// them: the drag source and drop target of a widget (each a capture while a drag runs),
// the commands that bind them to the objects the attributes name once the model links,
// the reset of a moved object, and the receiver that loads a dropped file.
#pragma once

#include <string>
#include <vector>

#include "appengine/model/SkinModelFactory.h"
#include "appengine/skinui/actions/ObjectActions.h"
#include "core/StateObjects.h"
#include "gui/windowing/DragDropBases.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::AppEngine {

class CSkinUIElementsHandler;

namespace SkinUI {
// The widget's drag source and drop target with their link commands; dragImage is what
// a drag shows (not owned; may be null).
bool ReadDragDropAttributes(CSkinUIElementsHandler& handler, GUI::IWidgetBase& widget,
                            const Containers::IConstNamedAttributes& attributes,
                            Graphics::I2DGraphics* dragImage);
}  // namespace SkinUI

// The "drag_operations" words (trimmed, any letter case) as operation bits.
int ReadDragOperations(const char* text);

class CModelDragSourceCapture : public GUI::CDragDropSourceBase, public Core::CCapture {
 public:
  int BeginDrag(const GUI::IMouseEvent& event) override;
  void EndDrag(GUI::DragDropOperation operation) override;
  // Run after a move whose data a drop target of this process stored. Not owned.
  void AddCleanup(Core::ICommand* command) { m_cleanups.push_back(command); }

 private:
  std::vector<Core::ICommand*> m_cleanups;
  unsigned m_dropsAtStart = 0;
};

class CModelDropTargetCapture : public GUI::CDragDropTargetBase, public Core::CCapture {
 public:
  GUI::DragDropOperation DragEnter(System::IClipboard& clipboard, const GUI::IMouseEvent& event,
                                   int allowed) override;
  void DragLeave() override;
  GUI::DragDropOperation CanDrop(System::IClipboard& clipboard, const GUI::IMouseEvent& event,
                                 int allowed) override;
  GUI::DragDropOperation Drop(System::IClipboard& clipboard, const GUI::IMouseEvent& event,
                              int allowed) override;
  // How many drops targets of this process have taken so far. A move counts only when
  // one of ours stored the data: another program may say "move" and lose it.
  static unsigned GetStoredDrops() noexcept;
};

// Resets the object to its default with the model paused.
class CCleanupCb : public virtual Core::ICommand {
 public:
  CCleanupCb(Runtime::IDynamicObject& object, ISkinModel& model) noexcept
      : m_object(object), m_model(model) {}
  void Execute() override;

 private:
  Runtime::IDynamicObject& m_object;
  ISkinModel& m_model;
};

class CDragSourcesConnect : public Core::TIReturnCommand<bool> {
 public:
  CDragSourcesConnect(std::string ids, std::string types, std::string context,
                      CModelDragSourceCapture& source, CSkinModelFactory& factory, GUI::IWidgetBase& widget)
      : m_ids(std::move(ids)),
        m_types(std::move(types)),
        m_context(std::move(context)),
        m_source(source),
        m_factory(factory),
        m_widget(widget) {}
  bool Execute() override;

 private:
  std::string m_ids, m_types, m_context;
  CModelDragSourceCapture& m_source;
  CSkinModelFactory& m_factory;
  GUI::IWidgetBase& m_widget;
};

struct CDropLists {
  std::string ids, fileTypes, applicativeTypes, context, nameStringIds, pathStringIds, rootPaths;
};

class CDropTargetsConnect : public Core::TIReturnCommand<bool> {
 public:
  CDropTargetsConnect(CDropLists lists, CModelDropTargetCapture& target, CSkinModelFactory& factory,
                      GUI::IWidgetBase& widget)
      : m_lists(std::move(lists)), m_target(target), m_factory(factory), m_widget(widget) {}
  bool Execute() override;

 private:
  bool AddFileReceiver(Runtime::IDynamicObject& object, const std::string& type, const std::string& fileTypes,
                       const std::string& nameId, const std::string& pathId, const std::string& roots,
                       DataModel::ICaptureParam* alive);

  CDropLists m_lists;
  CModelDropTargetCapture& m_target;
  CSkinModelFactory& m_factory;
  GUI::IWidgetBase& m_widget;
};

}  // namespace Wexel::AppEngine

namespace Wexel::AppEngine::GUIActions {

// Loads a dropped file into the object and publishes where it came from.
class CObjectFileDataReceiver : public virtual GUI::IClipboardDataReceiver {
 public:
  CObjectFileLoader loader;
  // ','-separated patterns "*" + extension; empty or "*.*" takes any file.
  std::string fileTypes;
  CRootPathsList roots;
  DataModel::ICaptureString* pathString = nullptr;
  DataModel::ICaptureString* nameString = nullptr;

  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  bool CanLoadData(System::IClipboard& clipboard) override;
  bool LoadData(System::IClipboard& clipboard) override;
  // Whether the patterns take the file.
  bool Accepts(const std::string& path) const;

 private:
  std::vector<std::string> m_formats{System::kClipboardFileDropFormat};
};

}  // namespace Wexel::AppEngine::GUIActions
