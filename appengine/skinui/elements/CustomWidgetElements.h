// Elements that the application adds under a name of its own, each made by a custom
// widget factory: in the model pass a throw-away widget links to the pre-processing
// model so that what it asks for is required; in the widget pass the widget is made
// for good, shown in a wrapper light widget and linked once the model is built.
#pragma once

#include <memory>

#include "appengine/document/AppModelConnect.h"
#include "appengine/skinui/elements/CustomWidgetWrapper.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine {

// Records every identifier asked for and answers null.
class CPreProGuiConnect : public CPreProAppModel, public virtual IAppGuiConnect {
 public:
  CPreProGuiConnect(ISkinModelBuildContext& context, IAppGuiNotifier* wrapper) noexcept
      : CPreProAppModel(context), m_wrapper(wrapper) {}
  IAppGuiNotifier* GetGuiObject() override { return m_wrapper; }

 private:
  IAppGuiNotifier* m_wrapper;
};

// Answers the objects of the built model.
class CLinkGuiConnect : public CLinkAppModel, public virtual IAppGuiConnect {
 public:
  CLinkGuiConnect(ISkinModelBuildContext& context, IAppGuiNotifier* wrapper) noexcept
      : CLinkAppModel(context), m_wrapper(wrapper) {}
  IAppGuiNotifier* GetGuiObject() override { return m_wrapper; }

 private:
  IAppGuiNotifier* m_wrapper;
};

// Links the wrapper's custom widget to the built model, with the build's log; while it
// links, "wexelUI.current_widget" names the widget that hosts the wrapper.
class CCustomWidgetConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  static constexpr char kCurrentWidgetId[] = "wexelUI.current_widget";

  CCustomWidgetConnect(ISkinModelBuildContext& context, CCustomWidgetWrapper& wrapper) noexcept
      : m_context(context), m_wrapper(wrapper) {}
  bool Execute() override;

 private:
  ISkinModelBuildContext& m_context;
  CCustomWidgetWrapper& m_wrapper;
};

class CCustomWidgetElement : public ISkinCustomElement {
 public:
  // ownership 1: the element owns factory.
  CCustomWidgetElement(ICustomWidgetFactory* factory, int ownership) noexcept
      : m_factory(factory), m_ownership(ownership) {}
  CCustomWidgetElement(const CCustomWidgetElement&) = delete;
  CCustomWidgetElement& operator=(const CCustomWidgetElement&) = delete;
  ~CCustomWidgetElement() override;

  ICustomWidgetFactory* GetFactory() const noexcept { return m_factory; }

  bool PreParse(CSkinUIElementsHandler& handler,
                const Containers::IConstNamedAttributes& attributes) override;
  bool Begin(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes) override;
  bool End(CSkinUIElementsHandler& handler) override;

 private:
  ICustomWidgetFactory* m_factory;
  int m_ownership;
};

// An element whose widgets the factory makes, owned by the handler; ownership 1: the
// element owns the factory (and deletes it at once when the name is empty).
void AddCustomWidgetFactory(CSkinUIElementsHandler& handler, const char* name, ICustomWidgetFactory* factory,
                            int ownership);

}  // namespace Wexel::AppEngine
