// The base of an AAX effect's per-instance GUI object and the host's view container it draws
// into. The host gives the GUI its effect parameters at initialisation and then sets, replaces
// or clears the view container, and wakes the GUI periodically; the base owns the container
// it was given and tells the GUI when one is attached or detached.
#pragma once

#include "platform/aax/AAXInterfaces.h"

class AAX_CEffectParameters;

// A view size: vertical is the height, horizontal the width.
struct AAX_Point {
  float vert = 0.0f;
  float horz = 0.0f;
};

// The kinds of native view a container holds.
enum AAX_EViewContainer_Type : std::int32_t {
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_UIView = 2,
  // A native window handle: an X window id here.
  AAX_eViewContainer_Type_HWND = 3,
};

class AAX_IViewContainer {
 public:
  virtual std::int32_t GetType() = 0;
  virtual void* GetPtr() = 0;
  virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
  // The host takes the container back.
  virtual void Release() = 0;

 protected:
  virtual ~AAX_IViewContainer() = default;
};

class AAX_CEffectGUI {
 public:
  AAX_CEffectGUI() = default;
  AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
  AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;
  // Releases the container.
  virtual ~AAX_CEffectGUI();

  // The host's start: the instance's effect parameters, then the view's contents.
  AAX_Result Initialize(AAX_CEffectParameters* effectParameters);
  // Takes over container (null clears); an earlier container is detached and released first.
  AAX_Result SetViewContainer(AAX_IViewContainer* container);
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
  // The host's periodic call on its user-interface thread.
  virtual AAX_Result TimerWakeup() { return AAX_SUCCESS; }
  virtual void CreateViewContents() = 0;
  // A container was attached, or is about to be detached.
  virtual void CreateViewContainer() = 0;
  virtual void DeleteViewContainer() = 0;

 protected:
  AAX_CEffectParameters* GetEffectParameters() const noexcept { return m_effectParameters; }
  AAX_IViewContainer* GetViewContainer() const noexcept { return m_viewContainer; }

 private:
  AAX_CEffectParameters* m_effectParameters = nullptr;
  AAX_IViewContainer* m_viewContainer = nullptr;
};
