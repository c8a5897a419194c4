// The behaviour elements of a model: actions (scripts and the registered action
// types), the address-opening action, triggers that run actions on events, and timers.
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/ModelRuntime.h"
#include "datamodel/CaptureString.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using DataModel::Objects::CAction;

namespace {

const char kNoScriptEngine[] = "no script engine available, cannot use script actions.";

// A command of the model's script engine over code (none in a prototype build).
Core::ICommand* CompileScript(CSkinModelFactory& f, IAppScriptEngine& engine, const char* code,
                              const char* name) {
  // The callers wrap the null command in an action all the same, so the identifier still exists in
  // a prototype.
  if (f.IsPrototypeBuild()) return nullptr;
  CSkinParser& parser = f.GetParser();
  return engine.CompileCommand(code ? code : "", name, parser.GetCurrentFile(), parser.GetCurrentLine() - 1,
                               f.GetMessageLog());
}

// *id*.enabled over the action registered under id.
bool ExposeActionEnabled(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  // No action under the id, or one that cannot be enabled, counts as success, since there is
  // nothing to expose.
  auto* action = dynamic_cast<Core::IEnable*>(FindObjectOrReport<DataModel::Objects::IConstAction>(
      f.GetSkinModel()->GetObjectsDictionary(), id, false));
  return !action || f.ExposeEnabledParam(*action, a, nullptr, id);
}

void ExposeRequirements(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(a.GetAttribute("requires"), f.GetExposedObjects());
}

bool StartScriptAction(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  IAppScriptEngine* engine = f.GetScriptEngine();
  if (!engine) {
    f.ReportError(kNoScriptEngine);
    return false;
  }
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("cannot create script action, id field is empty");
    return false;
  }
  // Done before the IsRequired test, so the listed identifiers are exposed even when this action
  // itself is skipped.
  ExposeRequirements(f, a);
  // An identifier nobody requires is no error: the element succeeds without creating anything.
  if (!f.IsRequired(id)) return true;
  auto* action = new CAction(CompileScript(f, *engine, a.GetAttribute("script"), id), 1);
  // The attributes are read before AddAction because the model may turn the action down. The
  // pointer is not used after that call; ExposeActionEnabled finds the action again by its id.
  f.ReadCommonActionAttributes(a, *action);
  if (f.GetSkinModel()->AddAction(id, action, &f.GetRequiredObjects(), 1)) ExposeActionEnabled(f, a);
  f.ApplyPersistenceFlags(id, a);
  return true;
}

// Handles "Script" itself and passes other types to the registered entry of that name, which
// creates the action from the same attributes.
bool StartAction(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* type = a.GetAttribute("type");
  if (TextEquals(type, "Script")) return StartScriptAction(f, a);
  const char* id = a.GetAttribute("id");
  CCustomActionType* entry = f.FindActionType(type);
  if (!entry) {
    f.ReportError(std::string(type ? type : "") + ": unkown action type");
    return false;
  }
  // The entry sees this factory only during the creation call. It is cleared right after, so that
  // the entry does not keep a pointer to a factory that may be gone by its next use.
  entry->SetBuildContext(&f);
  // Has to be asked before creation, as afterwards an object may be there either way. If the id
  // was already in use, no enabled parameter is exposed, since it would control the earlier
  // object.
  const bool taken = !IsEmptyText(id) && f.GetSkinModel()->GetObjectsDictionary().GetObject(id);
  bool ok = entry->CreateCustomAction(a);
  entry->SetBuildContext(nullptr);
  // ExposeActionEnabled stands before "&& ok" so that it runs even when creation has reported a
  // failure.
  if (!taken && !IsEmptyText(id) && f.IsRequired(id)) ok = ExposeActionEnabled(f, a) && ok;
  if (!IsEmptyText(id)) f.ApplyPersistenceFlags(id, a);
  return ok;
}

bool StartFunctionInvokeAction(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create action, id field is empty.");
    return false;
  }
  // Comes before the other checks, so a faulty function or address is reported only for an action
  // that is required.
  if (!f.IsRequired(id)) return true;
  const char* function = a.GetAttribute("function");
  if (IsEmptyText(function)) {
    f.ReportError("Cannot create action, 'function' field is empty.");
    return false;
  }
  if (!TextEquals(function, "OpenUrl")) {
    f.ReportError(std::string(function) + ": unkown function");
    return false;
  }
  const char* url = a.GetAttribute("arg_url");
  if (!url) {
    f.ReportError("Cannot create action, 'arg_url' field is empty.");
    return false;
  }
  ISkinModel& model = *f.GetSkinModel();
  auto* command = new COpenUrlFunctionWrapperCommand();
  // The action owns the command; only a kept action gets its address bound.
  if (!model.AddAction(id, new CAction(command, 1), &f.GetRequiredObjects(), 1)) return false;
  model.AddDisconnectable(command, 0);
  const std::size_t n = std::strlen(url);
  // Text in single quotes is the address itself: 'ab' has n = 4 and yields the 2 characters
  // between the quotes. The test n >= 2 keeps a lone quote from serving as both ends, which would
  // make n - 2 wrap around.
  if (n >= 2 && url[0] == '\'' && url[n - 1] == '\'') {
    auto* literal = new DataModel::Objects::CCaptureString(std::string(url + 1, n - 2).c_str());
    // The command is only connected to the string, so the model owns it and keeps it alive.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(literal));
    command->ConnectString(*literal);
  } else {
    // Unquoted text refers to a string in the model. It is looked up when the link commands run,
    // so that string may be declared after this element.
    f.AddLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, IConstCaptureString>(
        f.GetLookup(), command, &COpenUrlFunctionWrapperCommand::ConnectString, url));
  }
  return true;
}

// The condition of a trigger: a formula parameter over the model, or null.
CFormulaParam* ReadCondition(CSkinModelFactory& f, const IConstNamedAttributes& a, bool& ok) {
  // Null has two meanings: without the attribute ok stays untouched, and only an invalid formula
  // sets it to false.
  const char* text = a.GetAttribute("condition_formula");
  if (!text) return nullptr;
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      Math::CreateParametrizedConstant(text));
  if (!formula) {
    f.ReportError("Cannot create action trigger, invalid condition formula.");
    ok = false;
    return nullptr;
  }
  // The parameter takes over the formula from the unique_ptr.
  auto* condition = new CFormulaParam(formula.release());
  // Disconnected (leaving its sources) before anything is destroyed.
  f.GetSkinModel()->AddDisconnectable(condition, 1);
  QueueFormulaConnections(f, condition);
  return condition;
}

bool StartActionTrigger(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* actionId = a.GetAttribute("action_id");
  const char* script = a.GetAttribute("script");
  if (IsEmptyText(actionId) && IsEmptyText(script)) {
    f.ReportError("Cannot create action trigger: empty 'action_id' and 'script' attributes.");
    return false;
  }
  // The list in event_ids takes precedence; event_id is read only when the list is missing or
  // empty.
  const char* events = a.GetAttribute("event_ids");
  if (IsEmptyText(events)) events = a.GetAttribute("event_id");
  if (IsEmptyText(events)) {
    f.ReportError("Cannot create action trigger: 'event_id' field is empty.");
    return false;
  }
  ISkinModel& model = *f.GetSkinModel();
  CAction* scriptAction = nullptr;
  if (!IsEmptyText(script)) {
    if (IAppScriptEngine* engine = f.GetScriptEngine()) {
      ExposeRequirements(f, a);
      scriptAction = new CAction(CompileScript(f, *engine, script, nullptr), 1);
      // Owned by the model rather than by a trigger, because all triggers made below share this
      // one action.
      model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAction>(scriptAction));
    } else {
      f.ReportError(kNoScriptEngine);
    }
  }
  bool ok = true;
  CFormulaParam* condition = ReadCondition(f, a, ok);
  // Each event gets a trigger of its own: two listed events give two triggers with the same action
  // and the same condition, which may be null.
  for (const std::string& event : SplitList(events)) {
    auto* trigger = new CActionTrigger(model.GetThreadInvoker(), f.GetGuiCapture());
    model.AddConnection(trigger, 1);
    trigger->SetAsync(IsAffirmed(a.GetAttribute("async")));
    trigger->SetCondition(condition);
    if (scriptAction) {
      trigger->ConnectAction(scriptAction);
    } else {
      // The action and the event are found by identifier at link time, so the trigger may stand
      // before both of them in the skin.
      f.AddLinkCommand(new TConnectCommand<CActionTrigger, DataModel::Objects::IConstAction>(
          f.GetLookup(), trigger, &CActionTrigger::ConnectAction, actionId));
    }
    f.AddLinkCommand(new TConnectCommand<CActionTrigger, Core::IEventProvider>(
        f.GetLookup(), trigger, &CActionTrigger::ConnectEvent, event.c_str()));
  }
  return ok;
}

bool StartTimer(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  const char* id = a.GetAttribute("id");
  if (IsEmptyText(id)) {
    f.ReportError("Cannot create timer, id field is empty.");
    return false;
  }
  ISkinModel& model = *f.GetSkinModel();
  // Unlike the actions above, a timer is not tested with IsRequired: an id is enough for it to be
  // created.
  auto* timer = new CAppEngineTimer(model.GetTimerProvider());
  // Owned before its settings are shown: what shows a setting goes first.
  model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAppEngineTimer>(timer));
  f.ExposeEnabledParam(*timer, a, nullptr, id);
  f.ExposeRefreshTimeParam(*timer, a, nullptr, id);
  // A timer with the id "blink" publishes its ticks as "blink.elapsed", the name a trigger gives
  // in event_id to run an action on them.
  model.AddEventProvider((std::string(id) + ".elapsed").c_str(), &timer->GetTickEvents(), nullptr, 0);
  return true;
}

}  // namespace

// Ties element names to the builders above. The builders create objects and queue link commands; a
// trigger's event, and an action or address given by name, are connected only once those commands
// have run.
void RegisterActionBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {
                                    {"ACTION", &StartAction},
                                    {"FUNCTION_INVOKE_ACTION", &StartFunctionInvokeAction},
                                    {"ACTION_TRIGGER", &StartActionTrigger},
                                    {"TIMER", &StartTimer},
                                });
}

}  // namespace Wexel::AppEngine
