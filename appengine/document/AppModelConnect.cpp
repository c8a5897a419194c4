/*
 * Connects custom actions to a skin in two passes that share one build context.
 * PrepareCustomAction links a temporary action to CPreProAppModel, which records the identifiers
 * it asks for. CreateCustomAction later builds the action again, registers it if its id was
 * recorded, and queues a CCustomActionConnect that links it through CLinkAppModel.
 */
#include "appengine/document/AppModelConnect.h"

#include "appengine/document/CustomActionWrapper.h"

namespace Wexel::AppEngine {

Runtime::IDynamicObject* CPreProAppModel::GetObject(const char* identifier) {
  m_context.GetReferencedIdentifiers().Expose(identifier);
  return nullptr;
}

System::IThreadInvoker* CPreProAppModel::GetThreadInvoker() {
  ISkinModel* model = m_context.GetSkinModel();
  return model ? model->GetThreadInvoker() : nullptr;
}

System::ITimerProvider* CPreProAppModel::GetTimerProvider() {
  ISkinModel* model = m_context.GetSkinModel();
  return model ? model->GetTimerProvider() : nullptr;
}

Runtime::IDynamicObject* CLinkAppModel::GetObject(const char* identifier) {
  ISkinModel* model = m_context.GetSkinModel();
  return model ? model->GetObjectsDictionary().GetObject(identifier) : nullptr;
}

System::IThreadInvoker* CLinkAppModel::GetThreadInvoker() {
  ISkinModel* model = m_context.GetSkinModel();
  return model ? model->GetThreadInvoker() : nullptr;
}

System::ITimerProvider* CLinkAppModel::GetTimerProvider() {
  ISkinModel* model = m_context.GetSkinModel();
  return model ? model->GetTimerProvider() : nullptr;
}

bool CCustomActionConnect::Execute() {
  CLinkAppModel connect(m_context);
  // The build's log is lent for the link only; the action gets its former log back whatever the
  // result.
  Core::IMessageLog* previous = m_action.SetMessageLog(m_context.GetMessageLog());
  const bool linked = m_action.Link(connect);
  m_action.SetMessageLog(previous);
  return linked;
}

CCustomActionType::CCustomActionType(const char* name, ICustomActionFactory* factory, int ownership)
    : m_name(name ? name : ""), m_factory(factory), m_ownership(ownership) {}

CCustomActionType::~CCustomActionType() {
  if (m_ownership == 1) delete m_factory;
}

bool CCustomActionType::PrepareCustomAction(const Containers::IConstNamedAttributes& attributes) {
  if (!m_context || !m_factory) return false;
  std::unique_ptr<ICustomAction> action(m_factory->CreateAction(attributes));
  if (!action) return false;
  CPreProAppModel connect(*m_context);
  // Lookups answer null in this pass, so the action would report objects as missing; the log is
  // off and Link's result ignored.
  Core::IMessageLog* previous = action->SetMessageLog(nullptr);
  action->Link(connect);
  action->Unlink();
  action->SetMessageLog(previous);
  return true;
}

bool CCustomActionType::CreateCustomAction(const Containers::IConstNamedAttributes& attributes) {
  if (!m_context || !m_factory) return false;
  ICustomAction* action = m_factory->CreateAction(attributes);
  if (!action) return false;
  // From here the wrapper owns the action, so the early returns below destroy both.
  auto wrapper = std::make_unique<CCustomActionWrapper>(action);
  const char* id = attributes.GetAttribute("id");
  if (!id || !*id) {
    if (Core::IMessageLog* log = m_context->GetMessageLog()) {
      const std::string text = "Cannot create action of type " + m_name + ": id field is empty.";
      log->Log(Core::kMessageError, text.c_str(), 0);
    }
    return false;
  }
  ISkinModelExposure& exposure = m_context->GetReferencedIdentifiers();
  // An action whose id was never exposed is dropped, which counts as success.
  if (!exposure.IsExposed(id)) return true;
  ISkinModel* model = m_context->GetSkinModel();
  if (!model) return false;
  // A failure here does not stop the registration; it only makes the final result false.
  bool ok = m_context->ReadCommonActionAttributes(attributes, *wrapper);
  // A refused registration destroys the wrapper and its action: link only a kept one.
  const bool taken = model->GetObjectsDictionary().GetObject(id) != nullptr;
  // The call stands left of && so that it runs even when ok is already false. The lookup above has
  // to come first, since afterwards the id is present in either case.
  ok = model->AddConnectedAction(id, wrapper.release(), &exposure, 1) && ok;
  if (!taken) m_context->AddPostBuildCommand(new CCustomActionConnect(*m_context, *action));
  return ok;
}

}  // namespace Wexel::AppEngine
