#include "appengine/skinui/attributes/WidgetProperties.h"

#include <algorithm>
#include <climits>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/skinui/attributes/WidgetPropertyExposure.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ParamValueToText.h"
#include "gui/layout/HostedWidgetLayoutCell.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::AppEngine::SkinUI {

using Containers::IConstNamedAttributes;
using DataModel::kBoolean;
using DataModel::kInteger;
using DataModel::kReal;
using DataModel::Objects::CParamInfo;
using Layout::CGroupLayoutCell;
using Layout::IGroupLayoutCell;
using Layout::ILayoutCell;
using Layout::ILayoutOptions;

namespace {

constexpr double kIntMax = 2147483647.0;
constexpr EPropertyKind RW = EPropertyKind::kParam;
constexpr EPropertyKind RO = EPropertyKind::kReadOnlyParam;
constexpr EValueText kNumber = EValueText::kNumber;
constexpr EValueText kList = EValueText::kList;
constexpr EValueText kNoText = EValueText::kNone;

int ToInt(double value) { return DataModel::ConvertNumberTo<int>(value); }

// The group form of a cell; every cell the margin rows are built for is one.
IGroupLayoutCell* Group(ILayoutCell& cell) { return dynamic_cast<IGroupLayoutCell*>(&cell); }
GUI::CHostedWidgetLayoutCell* Hosted(ILayoutCell& cell) {
  return dynamic_cast<GUI::CHostedWidgetLayoutCell*>(&cell);
}

void MarginBounds(const IConstNamedAttributes& a, const char* minName, const char* maxName, double& min,
                  double& max) {
  min = IntOr(a.GetAttribute(minName), -100);
  max = IntOr(a.GetAttribute(maxName), 100);
}

void WidthBounds(ILayoutCell& c, const IConstNamedAttributes&, double& min, double& max) {
  min = std::max(0, c.GetMinSize().width);
  max = c.GetMaxSize().width < 0 ? kIntMax : c.GetMaxSize().width;
}

void HeightBounds(ILayoutCell& c, const IConstNamedAttributes&, double& min, double& max) {
  min = std::max(0, c.GetMinSize().height);
  max = c.GetMaxSize().height < 0 ? kIntMax : c.GetMaxSize().height;
}

Core::IEventProvider* SizeEvents(ILayoutCell& c) { return &c.GetSizeEvents(); }
Core::IEventProvider* LayoutEvents(ILayoutCell& c) { return &c.GetLayoutEvents(); }

}  // namespace

const std::vector<TPropertyRow<ILayoutCell>>& CellPropertyRows() {
  using R = TPropertyRow<ILayoutCell>;
  static const std::vector<R> rows = {
      {"h_margin", RW, "H Margin", kInteger, -100, 100, kNumber, nullptr, true,
       [](ILayoutCell& c) { return Group(c) ? double(Group(c)->GetHMargin()) : 0.0; },
       [](ILayoutCell& c, double v) {
         if (Group(c)) Group(c)->SetHMargin(ToInt(v));
       },
       nullptr,
       [](ILayoutCell&, const IConstNamedAttributes& a, double& min, double& max) {
         MarginBounds(a, "min_h_margin", "max_h_margin", min, max);
       }},
      {"v_margin", RW, "V Margin", kInteger, -100, 100, kNumber, nullptr, true,
       [](ILayoutCell& c) { return Group(c) ? double(Group(c)->GetVMargin()) : 0.0; },
       [](ILayoutCell& c, double v) {
         if (Group(c)) Group(c)->SetVMargin(ToInt(v));
       },
       nullptr,
       [](ILayoutCell&, const IConstNamedAttributes& a, double& min, double& max) {
         MarginBounds(a, "min_v_margin", "max_v_margin", min, max);
       }},
      {"internal_h_align", RW, "Internal H-Align", kInteger, 0, 2, kList, "left;center;right", false,
       [](ILayoutCell& c) { return Group(c) ? double(Group(c)->GetInternalHAlign()) : 1.0; },
       [](ILayoutCell& c, double v) {
         if (Group(c)) Group(c)->SetInternalHAlign(ToInt(v));
       }},
      {"internal_v_align", RW, "Internal V-Align", kInteger, 0, 2, kList, "top;center;bottom", false,
       [](ILayoutCell& c) { return Group(c) ? double(Group(c)->GetInternalVAlign()) : 1.0; },
       [](ILayoutCell& c, double v) {
         if (Group(c)) Group(c)->SetInternalVAlign(ToInt(v));
       }},
      {"display", RW, "Display", kBoolean, 0, 1, kList, "false;true", false,
       [](ILayoutCell& c) { return c.IsDisplayed() ? 1.0 : 0.0; },
       [](ILayoutCell& c, double v) { c.SetDisplay(DataModel::ConvertNumberTo<bool>(v)); }},
      {"scaling", RW, "Scaling", kReal, 0, 100, kNoText, nullptr, true,
       [](ILayoutCell& c) { return c.GetScaling(); },
       [](ILayoutCell& c, double v) {
         // A layout cannot divide by a scaling that is not a positive finite number.
         if (std::isfinite(v) && v > 0.0) c.SetScaling(v);
       },
       nullptr,
       [](ILayoutCell& c, const IConstNamedAttributes&, double& min, double& max) {
         min = 0;
         max = std::max(100.0, c.GetScaling());
       }},
      {"width", RW, "Width", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetSize().width); },
       [](ILayoutCell& c, double v) {
         c.SetWidth({ToInt(v), c.GetSize().height});
       },
       &SizeEvents, &WidthBounds},
      {"height", RW, "Height", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetSize().height); },
       [](ILayoutCell& c, double v) {
         c.SetHeight({c.GetSize().width, ToInt(v)});
       },
       &SizeEvents, &HeightBounds},
      {"min_width", RW, "Min Width", kInteger, -1, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetMinSize().width); },
       [](ILayoutCell& c, double v) {
         c.SetMinSize({ToInt(v), c.GetMinSize().height});
       }},
      {"min_height", RW, "Min Height", kInteger, -1, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetMinSize().height); },
       [](ILayoutCell& c, double v) {
         c.SetMinSize({c.GetMinSize().width, ToInt(v)});
       }},
      {"max_width", RW, "Max Width", kInteger, -1, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetMaxSize().width); },
       [](ILayoutCell& c, double v) {
         c.SetMaxSize({ToInt(v), c.GetMaxSize().height});
       }},
      {"max_height", RW, "Max Height", kInteger, -1, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetMaxSize().height); },
       [](ILayoutCell& c, double v) {
         c.SetMaxSize({c.GetMaxSize().width, ToInt(v)});
       }},
      {"h_position", RO, "H Position", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetPosition().x); }, nullptr, &LayoutEvents},
      {"v_position", RO, "V Position", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetPosition().y); }, nullptr, &LayoutEvents},
      {"h_offset", RW, "Horizontal Offset", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetOffset().x); },
       [](ILayoutCell& c, double v) {
         c.SetOffset({ToInt(v), c.GetOffset().y});
       },
       nullptr, nullptr, true, 0.0},
      {"v_offset", RW, "Vertical Offset", kInteger, 0, kIntMax, kNumber, nullptr, true,
       [](ILayoutCell& c) { return double(c.GetOffset().y); },
       [](ILayoutCell& c, double v) {
         c.SetOffset({c.GetOffset().x, ToInt(v)});
       },
       nullptr, nullptr, true, 0.0},
      {"BeginLayoutChange", EPropertyKind::kAction, nullptr, kReal, 0, 0, kNoText, nullptr, false, nullptr,
       nullptr, nullptr, nullptr, false, 0.0, [](ILayoutCell& c) { c.BeginLayoutChange(); }},
      {"EndLayoutChange", EPropertyKind::kAction, nullptr, kReal, 0, 0, kNoText, nullptr, false, nullptr,
       nullptr, nullptr, nullptr, false, 0.0, [](ILayoutCell& c) { c.EndLayoutChange(); }},
  };
  return rows;
}

const std::vector<TPropertyRow<CGroupLayoutCell>>& GroupPropertyRows() {
  using R = TPropertyRow<CGroupLayoutCell>;
  static const std::vector<R> rows = {
      {"layout_type", RW, "Layout", kInteger, 0, 2, kList, "horizontal;vertical;stack", false,
       [](CGroupLayoutCell& g) { return double(g.GetLayoutType()); },
       [](CGroupLayoutCell& g, double v) {
         const int type = ToInt(v);
         // Only the three kinds the layout knows.
         if (type >= 0 && type <= 2) g.SetLayoutType(static_cast<Layout::ELayoutType>(type));
       }},
      {"spacing", RW, "Spacing", kInteger, -100, 100, kNumber, nullptr, true,
       [](CGroupLayoutCell& g) { return double(g.GetSpacing()); },
       [](CGroupLayoutCell& g, double v) { g.SetSpacing(ToInt(v)); }, nullptr,
       [](CGroupLayoutCell&, const IConstNamedAttributes& a, double& min, double& max) {
         MarginBounds(a, "min_spacing", "max_spacing", min, max);
       }},
      {"reflow", RW, "Reflow", kBoolean, 0, 1, kList, "Off;On", false,
       [](CGroupLayoutCell& g) { return g.IsReflow() ? 1.0 : 0.0; },
       [](CGroupLayoutCell& g, double v) { g.SetReflow(DataModel::ConvertNumberTo<bool>(v)); }},
  };
  return rows;
}

const std::vector<TPropertyRow<ILayoutOptions>>& LayoutOptionRows() {
  using R = TPropertyRow<ILayoutOptions>;
  static const std::vector<R> rows = {
      {"h_align", RW, "H Align", kInteger, 0, 2, kList, "left;center;right", false,
       [](ILayoutOptions& o) { return double(o.GetHAlign()); },
       [](ILayoutOptions& o, double v) { o.SetHAlign(ToInt(v)); }},
      {"v_align", RW, "V Align", kInteger, 0, 2, kList, "top;center;bottom", false,
       [](ILayoutOptions& o) { return double(o.GetVAlign()); },
       [](ILayoutOptions& o, double v) { o.SetVAlign(ToInt(v)); }},
      {"flex", RW, "Flex", kReal, 0, 100, kNumber, nullptr, true,
       [](ILayoutOptions& o) { return double(o.GetFlex()); },
       [](ILayoutOptions& o, double v) {
         // A NaN or negative flex would poison the shares of the spare space.
         if (v >= 0.0) o.SetFlex(DataModel::ConvertNumberTo<float>(v));
       }},
  };
  return rows;
}

const std::vector<TPropertyRow<ILayoutCell>>& WidgetCellRows() {
  using R = TPropertyRow<ILayoutCell>;
  static const std::vector<R> rows = {
      // The widget's own wish to be shown, as its "visible" attribute set it; the cell
      // keeps its place in the layout either way ("display" is the cell's).
      {"visible", RW, nullptr, kBoolean, 0, 1, kList, "Hide;Show", false,
       [](ILayoutCell& c) { return Hosted(c) && Hosted(c)->IsWidgetShown() ? 1.0 : 0.0; },
       [](ILayoutCell& c, double v) {
         if (Hosted(c)) Hosted(c)->SetWidgetShown(DataModel::ConvertNumberTo<bool>(v));
       }},
  };
  return rows;
}

const std::vector<TPropertyRow<GUI::CDragDropSourceBase>>& DragSourceRows() {
  using S = GUI::CDragDropSourceBase;
  static const std::vector<TPropertyRow<S>> rows = {
      {"dragging", RO, nullptr, kBoolean, 0, 1, kNoText, nullptr, false,
       [](S& s) { return s.IsDragging() ? 1.0 : 0.0; }, nullptr,
       [](S& s) -> Core::IEventProvider* { return &s.GetDraggingEvents(); }},
      {"drag_operation", RO, nullptr, kInteger, 0, 4, kNoText, nullptr, false,
       [](S& s) { return double(s.GetDragOperation()); }, nullptr,
       [](S& s) -> Core::IEventProvider* { return &s.GetDragOperationEvents(); }},
  };
  return rows;
}

const std::vector<TPropertyRow<GUI::CDragDropTargetBase>>& DropTargetRows() {
  using T = GUI::CDragDropTargetBase;
  static const std::vector<TPropertyRow<T>> rows = {
      {"dropping", RO, nullptr, kBoolean, 0, 1, kNoText, nullptr, false,
       [](T& t) { return t.IsDropping() ? 1.0 : 0.0; }, nullptr,
       [](T& t) -> Core::IEventProvider* { return &t.GetDroppingEvents(); }},
      {"drop_operation", RO, nullptr, kInteger, 0, 4, kNoText, nullptr, false,
       [](T& t) { return double(t.GetDropOperation()); }, nullptr,
       [](T& t) -> Core::IEventProvider* { return &t.GetDropOperationEvents(); }},
  };
  return rows;
}

CParamInfo MakeRowInfo(const std::string& fullName, const char* displayName, int type, double min, double max,
                       EValueText text, const char* items, double defaultValue) {
  DataModel::Objects::IParamValueToText* toText = nullptr;
  if (text == kNumber) toText = new DataModel::Objects::CParamValueToText("%.0f", false, "{value}");
  if (text == kList) toText = new DataModel::Objects::CEnumToText(items, 0);
  return CParamInfo(type, min, max, defaultValue, displayName ? displayName : fullName.c_str(), nullptr,
                    nullptr, toText);
}

template bool ExposeProperties(CSkinModelFactory&, ILayoutCell&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<ILayoutCell>>&);
template bool ExposeProperties(CSkinModelFactory&, CGroupLayoutCell&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<CGroupLayoutCell>>&);
template bool ExposeProperties(CSkinModelFactory&, ILayoutOptions&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<ILayoutOptions>>&);
template bool ExposeProperties(CSkinModelFactory&, GUI::IWidgetBase&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<GUI::IWidgetBase>>&);
template bool ExposeProperties(CSkinModelFactory&, GUI::CDragDropSourceBase&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<GUI::CDragDropSourceBase>>&);
template bool ExposeProperties(CSkinModelFactory&, GUI::CDragDropTargetBase&, const IConstNamedAttributes&,
                               const std::vector<TPropertyRow<GUI::CDragDropTargetBase>>&);

}  // namespace Wexel::AppEngine::SkinUI
