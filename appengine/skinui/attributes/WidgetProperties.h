// The properties of layout cells, groups, layout options, widget cells and drag and drop
// states that a skin reads and drives as model objects named id + "." + the property. One table per
// target kind; the readers and the tests walk the same rows.
#pragma once

#include <string>
#include <vector>

#include "appengine/model/SkinModelFactory.h"
#include "gui/layout/GroupLayoutCell.h"
#include "gui/layout/LayoutInterfaces.h"
#include "gui/windowing/DragDropBases.h"

namespace Wexel::AppEngine::SkinUI {

enum class EPropertyKind { kParam, kReadOnlyParam, kAction };
enum class EValueText { kNone, kNumber, kList };

template <class T>
struct TPropertyRow {
  const char* name;
  EPropertyKind kind;
  // Null: the full model name.
  const char* displayName;
  int type;
  double min;
  double max;
  EValueText text;
  // The enumeration items for kList.
  const char* items;
  // Whether name.min, name.max and name.default override the range.
  bool range;
  double (*get)(T&);
  // Null for the read-only rows; integer targets receive the value truncated.
  void (*set)(T&, double);
  // The target's change events; null: the wrapper signals its own writes.
  Core::IEventProvider* (*events)(T&) = nullptr;
  // Adjusts the range from the target and the element's attributes.
  void (*bounds)(T&, const Containers::IConstNamedAttributes&, double& min, double& max) = nullptr;
  // Whether the default is fixed (the row's fixedDefault) rather than the current value.
  bool hasDefault = false;
  double fixedDefault = 0.0;
  // kAction rows.
  void (*run)(T&) = nullptr;
  // What a write's capture begins and ends (the target's edit as one gesture); null: the
  // wrapper's own.
  Core::ICapture* (*capture)(T&) = nullptr;
};

const std::vector<TPropertyRow<Layout::ILayoutCell>>& CellPropertyRows();
const std::vector<TPropertyRow<Layout::CGroupLayoutCell>>& GroupPropertyRows();
const std::vector<TPropertyRow<Layout::ILayoutOptions>>& LayoutOptionRows();
// "visible" of the cell that holds a widget or a light widget.
const std::vector<TPropertyRow<Layout::ILayoutCell>>& WidgetCellRows();

// The drag and drop state of a widget's drag source and of its drop target.
const std::vector<TPropertyRow<GUI::CDragDropSourceBase>>& DragSourceRows();
const std::vector<TPropertyRow<GUI::CDragDropTargetBase>>& DropTargetRows();

// The description a row gives: range, type, value texts, the default (the current
// value unless the row fixes one) and the display name.
DataModel::Objects::CParamInfo MakeRowInfo(const std::string& fullName, const char* displayName, int type,
                                           double min, double max, EValueText text, const char* items,
                                           double defaultValue);

// Registers each row whose id + "." + name the skin refers to; stops at the first
// refusal. An empty id exposes nothing and succeeds. The definition is in
// WidgetPropertyExposure.h, for targets of the layers above.
template <class T>
bool ExposeProperties(CSkinModelFactory& factory, T& target,
                      const Containers::IConstNamedAttributes& attributes,
                      const std::vector<TPropertyRow<T>>& rows);

// "opacity": a number, or a percentage when the text holds '%'; limited to 0..1.
// An empty text keeps current.
double ReadOpacity(const char* text, double current);

}  // namespace Wexel::AppEngine::SkinUI
