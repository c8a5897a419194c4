// Cells and option builders shared by the layout tests.
#pragma once

#include "gui/layout/GroupLayoutCell.h"

namespace Wexel::Layout::Testing {

using Core::C2DPoint;
using Core::C2DSize;

// A leaf of a fixed size: a group that does not fit its (empty) content.
inline CGroupLayoutCell* MakeLeaf(int w, int h) {
  auto* cell = new CGroupLayoutCell(C2DSize{w, h}, 0, 0, 0, kLayoutHorizontal);
  cell->SetFitToContent(false);
  return cell;
}

// Counts how often the layout measures and places it.
class CCountingCell : public CGroupLayoutCell {
 public:
  CCountingCell(int w, int h) : CGroupLayoutCell(C2DSize{w, h}, 0, 0, 0, kLayoutHorizontal) {}
  void Place(const COrigin& origin, const C2DPoint& position) override {
    ++places;
    lastOrigin = origin;
    CGroupLayoutCell::Place(origin, position);
  }
  void LayoutContent(bool measure) override {
    if (measure) ++measures;
    CGroupLayoutCell::LayoutContent(measure);
  }
  int places = 0;
  int measures = 0;
  COrigin lastOrigin;
};

struct Opt {
  CLayoutOptions o;
  Opt& H(int a) {
    o.SetHAlign(a);
    return *this;
  }
  Opt& V(int a) {
    o.SetVAlign(a);
    return *this;
  }
  Opt& HPos(int p) {
    o.SetHPosition(p);
    return *this;
  }
  Opt& VPos(int p) {
    o.SetVPosition(p);
    return *this;
  }
  Opt& RelW(float f) {
    o.SetRelativeWidth(f);
    return *this;
  }
  Opt& RelH(float f) {
    o.SetRelativeHeight(f);
    return *this;
  }
  Opt& Flex(float f) {
    o.SetFlex(f);
    return *this;
  }
  operator const CLayoutOptions&() const { return o; }
};

// Counts notifications of one provider.
class CEventCounter : public Core::ICommand {
 public:
  explicit CEventCounter(Core::IEventProvider& provider) : m_provider(provider) {
    provider.AddListener(this);
  }
  ~CEventCounter() override { m_provider.RemoveListener(this); }
  void Execute() override { ++count; }
  int count = 0;

 private:
  Core::IEventProvider& m_provider;
};

}  // namespace Wexel::Layout::Testing
