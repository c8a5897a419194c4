// How a group places one child: alignment, explicit position, relative size and
// flex weight. A group keeps its own copy per child; changes notify the group.
#pragma once

#include "core/EventProvider.h"

namespace Wexel::Layout {

class ILayoutOptions {
 public:
  virtual void SetVAlign(int align) = 0;
  virtual void SetHAlign(int align) = 0;
  virtual void SetHPosition(int position) = 0;
  virtual void SetVPosition(int position) = 0;
  // Fractions of the parent's inner size; negative means none.
  virtual void SetRelativeWidth(float fraction) = 0;
  virtual void SetRelativeHeight(float fraction) = 0;
  // Weight in the distribution of spare space; 0 takes none.
  virtual void SetFlex(float flex) = 0;
  virtual int GetVAlign() const = 0;
  virtual int GetHAlign() const = 0;
  virtual int GetHPosition() const = 0;
  virtual int GetVPosition() const = 0;
  virtual float GetRelativeWidth() const = 0;
  virtual float GetRelativeHeight() const = 0;
  virtual float GetFlex() const = 0;
  // Notified by every setter that changes a value.
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual ~ILayoutOptions() = default;
};

class CLayoutOptions : public virtual ILayoutOptions {
 public:
  CLayoutOptions() = default;
  // Copies the values, not the listeners.
  CLayoutOptions(const CLayoutOptions& other);
  CLayoutOptions& operator=(const CLayoutOptions&) = delete;

  void SetVAlign(int align) override;
  void SetHAlign(int align) override;
  // Also marks the position as given, notifying even when the value is unchanged.
  void SetHPosition(int position) override;
  void SetVPosition(int position) override;
  void SetRelativeWidth(float fraction) override;
  void SetRelativeHeight(float fraction) override;
  void SetFlex(float flex) override;
  int GetVAlign() const override { return m_vAlign; }
  int GetHAlign() const override { return m_hAlign; }
  int GetHPosition() const override { return m_hPosition; }
  int GetVPosition() const override { return m_vPosition; }
  float GetRelativeWidth() const override { return static_cast<float>(m_relativeWidth); }
  float GetRelativeHeight() const override { return static_cast<float>(m_relativeHeight); }
  float GetFlex() const override { return static_cast<float>(m_flex); }
  Core::IEventProvider& GetChangedEvents() override { return m_changed; }

  bool IsHPositionSet() const noexcept { return m_hPositionSet; }
  bool IsVPositionSet() const noexcept { return m_vPositionSet; }
  double GetRelativeWidthValue() const noexcept { return m_relativeWidth; }
  double GetRelativeHeightValue() const noexcept { return m_relativeHeight; }
  // The weight the layout uses: a negative or non-finite flex takes no share.
  double GetEffectiveFlex() const noexcept;

 private:
  int m_hAlign = 1;
  int m_vAlign = 1;
  int m_hPosition = 0;
  int m_vPosition = 0;
  bool m_hPositionSet = false;
  bool m_vPositionSet = false;
  double m_relativeWidth = -1.0;
  double m_relativeHeight = -1.0;
  double m_flex = 0.0;
  Core::CEventProvider m_changed;
};

}  // namespace Wexel::Layout
