// The derived objects that a registration brings: description numbers and texts, the
// value as text, capture state and commands, the reset action, the change event
// object and the metadata objects.
#include <cfloat>
#include <cstring>
#include <string>

#include "appengine/document/SkinModel.h"
#include "core/CallbackHelper.h"
#include "datamodel/CaptureParamToStringLink.h"
#include "datamodel/CaptureString.h"
#include "datamodel/CaptureValueWrapper.h"

namespace Wexel::AppEngine {

using DataModel::IConstObjectInfo;
using DataModel::IConstParamInfo;
using DataModel::IConstStringInfo;
using DataModel::Objects::CAction;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstAction;
using Runtime::CDynamicObject;

namespace {

// The plain value type that a getter yields for a target: a getter returning const double& gives
// double. Going through invoke_result lets a member function pointer and a lambda serve alike,
// which is why IConstParamInfo::GetMin and the length lambda of AddStringSubObjects can use the
// same makers.
template <class TTarget, class TGetter>
using PropOf = std::decay_t<std::invoke_result_t<TGetter, TTarget&>>;

// Wraps one property of target as a read-only value object. The wrapper is given the address of
// target and a getter to read it through, so target has to outlive it, and so does the provider
// passed as changed. The caller receives a bare pointer and has to give it an owner, which the
// functions below do with a TDestroyAdapter.
template <class TConstInfo, class TInfo, class TTarget, class TGetter>
auto* MakeConst(TTarget& target, TGetter getter, const TConstInfo& info, Core::IEventProvider* changed) {
  using Wrapper = DataModel::TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, PropOf<TTarget, TGetter>>;
  auto* wrapper = new Wrapper(
      &target, [getter](TTarget& t) { return std::invoke(getter, t); }, changed);
  // The description is copied into the wrapper, so callers may pass a temporary or a local, as
  // AddParamNumbers does with minInfo and maxInfo. It is a snapshot: later changes of the owner
  // show in the value read by the getter, not in this description.
  wrapper->GetInfoObject().CopyFrom(info);
  return wrapper;
}
// The writable counterpart of MakeConst. Two value types are involved: PropOf is what the getter
// returns, while Value comes from the description type through TCaptureKind. The setter is passed
// on unchanged, so it has to be callable with the target and the new value.
template <class TConstInfo, class TInfo, class TTarget, class TGetter, class TSetter>
auto* MakeWritable(TTarget& target, TGetter getter, TSetter setter, const TConstInfo& info,
                   Core::IEventProvider* changed) {
  using Value = typename DataModel::TCaptureKind<TConstInfo>::ValueType;
  using Wrapper =
      DataModel::TCaptureValueWrapper<TTarget, TConstInfo, TInfo, PropOf<TTarget, TGetter>, Value>;
  auto* wrapper = new Wrapper(
      &target, [getter](TTarget& t) { return std::invoke(getter, t); }, setter, changed);
  wrapper->GetInfoObject().CopyFrom(info);
  return wrapper;
}
// The four makers from here on fix the pair of description types, CParamInfo for numbers and
// CStringInfo for texts, and leave the getter and setter types to be deduced from the call.
template <class TTarget, class TGetter>
auto* MakeConstNumber(TTarget& target, TGetter getter, const IConstParamInfo& info,
                      Core::IEventProvider* changed) {
  return MakeConst<IConstParamInfo, CParamInfo>(target, getter, info, changed);
}
template <class TTarget, class TGetter, class TSetter>
auto* MakeNumber(TTarget& target, TGetter getter, TSetter setter, const IConstParamInfo& info,
                 Core::IEventProvider* changed) {
  return MakeWritable<IConstParamInfo, CParamInfo>(target, getter, setter, info, changed);
}
template <class TTarget, class TGetter>
auto* MakeConstText(TTarget& target, TGetter getter, const IConstStringInfo& info,
                    Core::IEventProvider* changed) {
  return MakeConst<IConstStringInfo, CStringInfo>(target, getter, info, changed);
}
template <class TTarget, class TGetter, class TSetter>
auto* MakeText(TTarget& target, TGetter getter, TSetter setter, const IConstStringInfo& info,
               Core::IEventProvider* changed) {
  return MakeWritable<IConstStringInfo, CStringInfo>(target, getter, setter, info, changed);
}

// A copy of the owner's description under a derived display name, without metadata.
CParamInfo DerivedParamInfo(const IConstParamInfo& owner, const char* suffix) {
  CParamInfo info(owner);
  // The owner's metadata gets its own objects from AddMetadataObjects. A copy that kept the
  // factory would carry the same metadata again on each derived number.
  info.SetMetadataFactory(nullptr);
  // An owner named Gain with the suffix " Min" gives Gain Min; the suffix has to bring its own
  // space.
  info.SetName((std::string(owner.GetName()) + suffix).c_str());
  return info;
}

// Opens the range to all finite doubles. The editable numbers need this: a copied range of 0 to 10
// would describe a new maximum of 20 as out of range, although moving the limits is what these
// objects are for.
void Widen(CParamInfo& info) {
  info.SetMin(-DBL_MAX);
  info.SetMax(DBL_MAX);
}

// Null becomes the empty text, so that strlen and string concatenation can take the result without
// a check of their own.
const char* TextOf(const char* text) { return text ? text : ""; }

// Writes the description's default as the object's value.
void ResetValue(ICaptureParam& o) { o.SetValue(o.GetInfo().GetDefaultValue()); }
void ResetValue(ICaptureString& o) { o.SetValue(o.GetInfo().GetDefaultValue()); }
void ResetValue(ICaptureCurve& o) { o.SetValue(o.GetInfo().GetDefaultValue()); }
void ResetValue(ICaptureSurface& o) { o.SetValue(o.GetInfo().GetDefaultValue()); }
void ResetValue(ICaptureCustomProperty& o) { o.SetValue(o.GetInfo().GetDefaultValue()); }
// A group is reset by resetting its members one by one through ResetObject, which leads back here
// for a nested group. The iterator is created for this walk and freed with it; null members are
// passed over.
void ResetValue(DataModel::IObjectsGroup& group) {
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> it(
      group.GetObjects().CreateObjectsIterator());
  for (it->First(); !it->IsDone(); it->Next()) {
    if (Runtime::IDynamicObject* member = it->Current()) CSkinModel::ResetObject(*member);
  }
}

}  // namespace

// Resets one object of the kind T when executed.
template <class T>
class TResetCommand : public virtual Core::ICommand {
 public:
  // Keeps a reference, not a copy, so the object has to live as long as the command can be
  // executed. T decides at compile time which ResetValue runs; the search through interfaces is
  // left to ResetObject.
  explicit TResetCommand(T& object) noexcept : m_object(object) {}
  void Execute() override { ResetValue(m_object); }

 private:
  T& m_object;
};

// Finds the kind at run time by asking for one interface after another, and resets through the
// first that answers. Groups are asked for first, so an object that is both a group and a value
// resets its members. An object offering none of these interfaces is left unchanged, without a
// report.
void CSkinModel::ResetObject(Runtime::IDynamicObject& object) {
  if (auto* group = Runtime::InterfaceOf<DataModel::IObjectsGroup>(object)) return ResetValue(*group);
  if (auto* param = Runtime::InterfaceOf<ICaptureParam>(object)) return ResetValue(*param);
  if (auto* string = Runtime::InterfaceOf<ICaptureString>(object)) return ResetValue(*string);
  if (auto* property = Runtime::InterfaceOf<ICaptureCustomProperty>(object)) return ResetValue(*property);
  if (auto* curve = Runtime::InterfaceOf<ICaptureCurve>(object)) return ResetValue(*curve);
  if (auto* surface = Runtime::InterfaceOf<ICaptureSurface>(object)) return ResetValue(*surface);
}

// Takes over owned and companion on success and failure alike: they are handed to the model or
// deleted here, so the caller must not use them after a false return. The companion is a second
// object that owned relies on, such as the mux in AddCapturingObject; null means there is none.
bool CSkinModel::AddDerived(const std::string& id, CDynamicObject* object, Core::IDestroy* owned,
                            Core::IDestroy* companion, Core::IEventProvider* changed,
                            ISkinModelExposure* exposure) {
  if (!m_objects.AddObject(id.c_str(), object, 1)) {
    delete companion;
    delete owned;
    return false;
  }
  AddOwnedObject(owned);
  if (companion) AddOwnedObject(companion);
  // With a provider the derived object gets an event of its own, so gain.min brings
  // gain.min.value_changed. A false from this step concerns the event alone: the object itself is
  // already registered and owned by then, and stays so.
  return changed ? AddValueChanged(id.c_str(), *changed, exposure) : true;
}

bool CSkinModel::AddValueChanged(const char* id, Core::IEventProvider& provider,
                                 ISkinModelExposure* exposure) {
  const std::string name = std::string(id) + ".value_changed";
  // A name outside the exposure counts as success, because leaving it out is what the exposure
  // asks for. The other functions here follow the same rule, so that false stands for a
  // registration that was tried and failed.
  if (!IsCovered(exposure, name.c_str())) return true;
  return AddEventProvider(name.c_str(), &provider, exposure, 0);
}

// Takes over reset with the call, so callers can create the command in the argument list. If the
// name is not covered the command is deleted at once; otherwise it goes into a CAction, and from
// then on the action is what is kept or deleted.
bool CSkinModel::AddResetValue(const char* id, Core::ICommand* reset, ISkinModelExposure* exposure) {
  const std::string name = std::string(id) + ".ResetValue";
  if (!IsCovered(exposure, name.c_str())) {
    delete reset;
    return true;
  }
  auto* action = new CAction(reset, 1);
  action->GetActionInfo().SetName("Reset");
  action->GetActionInfo().SetComment("Reset To Default Value");
  if (!m_objects.AddObject(name.c_str(), m_builder.BuildActionObject(action, 0), 1)) {
    delete action;
    return false;
  }
  // Reached only after the table has taken the action object. The failing branch deletes the
  // action itself, so giving it an owner any earlier would have it deleted twice.
  AddOwnedObject(new CoreUtilities::TDestroyAdapter<CAction>(action));
  return true;
}

// A derived number: wrapped as a parameter, owned by the model, with its own change event.
#define WEXEL_ADD_NUMBER(suffix, make)                                                                     \
  [&] {                                                                                                    \
    const std::string name = base + suffix;                                                                \
    if (!IsCovered(exposure, name.c_str())) return true;                                                   \
    auto* number = make;                                                                                   \
    return AddDerived(name, m_builder.BuildConstParamSerializer(number, 0),                                \
                      new CoreUtilities::TDestroyAdapter<std::remove_pointer_t<decltype(number)>>(number), \
                      nullptr, &number->GetValueChangedEvents(), exposure);                                \
  }()
// Like WEXEL_ADD_NUMBER, but with the serializer for writable parameters. The argument make is an
// expression evaluated inside the lambda, after the coverage test, so no wrapper is allocated for
// a name that is left out. The enclosing member function has to provide base and exposure under
// exactly these names.
#define WEXEL_ADD_WRITABLE_NUMBER(suffix, make)                                                            \
  [&] {                                                                                                    \
    const std::string name = base + suffix;                                                                \
    if (!IsCovered(exposure, name.c_str())) return true;                                                   \
    auto* number = make;                                                                                   \
    return AddDerived(name, m_builder.BuildParamSerializer(number, 0),                                     \
                      new CoreUtilities::TDestroyAdapter<std::remove_pointer_t<decltype(number)>>(number), \
                      nullptr, &number->GetValueChangedEvents(), exposure);                                \
  }()
// The text version. Each getter gives a wrapper type of its own, so the adapter takes its type
// from the pointer by decltype and deletes the wrapper as exactly that type.
#define WEXEL_ADD_TEXT(suffix, make)                                                                   \
  [&] {                                                                                                \
    const std::string name = base + suffix;                                                            \
    if (!IsCovered(exposure, name.c_str())) return true;                                               \
    auto* text = make;                                                                                 \
    return AddDerived(name, m_builder.BuildConstStringSerializer(text, 0),                             \
                      new CoreUtilities::TDestroyAdapter<std::remove_pointer_t<decltype(text)>>(text), \
                      nullptr, &text->GetValueChangedEvents(), exposure);                              \
  }()
#define WEXEL_ADD_WRITABLE_TEXT(suffix, make)                                                          \
  [&] {                                                                                                \
    const std::string name = base + suffix;                                                            \
    if (!IsCovered(exposure, name.c_str())) return true;                                               \
    auto* text = make;                                                                                 \
    return AddDerived(name, m_builder.BuildStringSerializer(text, 0),                                  \
                      new CoreUtilities::TDestroyAdapter<std::remove_pointer_t<decltype(text)>>(text), \
                      nullptr, &text->GetValueChangedEvents(), exposure);                              \
  }()

// Registers the default, the limits, the unit and the name of a description as read-only objects.
// Their values are read from info itself, and its one change event serves them all, while the
// descriptions built here are fixed at registration. The wrappers hold the address of info, so it
// has to outlive them.
bool CSkinModel::AddParamNumbers(const char* id, const IConstParamInfo& info, ISkinModelExposure* exposure) {
  const std::string base(id);
  Core::IEventProvider* changed = &info.GetChangedEventProvider();
  CParamInfo minInfo = DerivedParamInfo(info, " Min");
  // The range of a read-only limit shrinks to the limit itself. For an owner of 0 to 10 the Min
  // object is described with minimum, maximum and default 0, and the Max object with 10 for all
  // three.
  minInfo.SetMax(info.GetMin());
  minInfo.SetDefaultValue(info.GetMin());
  CParamInfo maxInfo = DerivedParamInfo(info, " Max");
  maxInfo.SetMin(info.GetMax());
  maxInfo.SetDefaultValue(info.GetMax());
  const CStringInfo unitInfo((std::string(info.GetName()) + " Unit").c_str(), nullptr, info.GetUnit());
  const CStringInfo nameInfo((std::string(info.GetName()) + " Name").c_str(), nullptr, info.GetName());
  bool ok = WEXEL_ADD_NUMBER(".default", MakeConstNumber(info, &IConstParamInfo::GetDefaultValue,
                                                         DerivedParamInfo(info, " Default"), changed));
  // The call stands to the left of && ok, so it runs even after an earlier failure: one refused
  // name does not cost the others, and the result still ends up false. With ok on the left, the
  // first failure would skip everything that follows.
  ok = WEXEL_ADD_NUMBER(".min", MakeConstNumber(info, &IConstParamInfo::GetMin, minInfo, changed)) && ok;
  ok = WEXEL_ADD_NUMBER(".max", MakeConstNumber(info, &IConstParamInfo::GetMax, maxInfo, changed)) && ok;
  ok = WEXEL_ADD_TEXT(".unit", MakeConstText(info, &IConstParamInfo::GetUnit, unitInfo, changed)) && ok;
  ok = WEXEL_ADD_TEXT(".name", MakeConstText(info, &IConstObjectInfo::GetName, nameInfo, changed)) && ok;
  return ok;
}

// The same objects as in AddParamNumbers, with setters that write straight into info. A client
// that writes gain.max therefore changes the range of gain itself, and the description's change
// event serves all of these objects.
bool CSkinModel::AddEditableParamNumbers(const char* id, CParamInfo& info, ISkinModelExposure* exposure) {
  const std::string base(id);
  Core::IEventProvider* changed = &info.GetChangedEventProvider();
  CParamInfo defaultInfo = DerivedParamInfo(info, " Default");
  Widen(defaultInfo);
  CParamInfo minInfo = DerivedParamInfo(info, " Min");
  Widen(minInfo);
  // Each limit object takes the present limit as its default: for an owner of 0 to 10, Max gets
  // the wide range and default 10. The Default object needs no such line, since its copy already
  // carries the owner's default.
  minInfo.SetDefaultValue(info.GetMin());
  CParamInfo maxInfo = DerivedParamInfo(info, " Max");
  Widen(maxInfo);
  maxInfo.SetDefaultValue(info.GetMax());
  const CStringInfo unitInfo((std::string(info.GetName()) + " Unit").c_str(), nullptr, info.GetUnit());
  const CStringInfo nameInfo((std::string(info.GetName()) + " Name").c_str(), nullptr, info.GetName());
  auto setDefault = [](CParamInfo& target, double value) { target.SetDefaultValue(value); };
  auto setMin = [](CParamInfo& target, double value) { target.SetMin(value); };
  auto setMax = [](CParamInfo& target, double value) { target.SetMax(value); };
  auto setUnit = [](CParamInfo& target, const char* text) { target.SetUnit(text); };
  auto setName = [](CParamInfo& target, const char* text) { target.SetName(text); };
  bool ok = WEXEL_ADD_WRITABLE_NUMBER(
      ".default", MakeNumber(info, &CParamInfo::GetDefaultValue, setDefault, defaultInfo, changed));
  ok = WEXEL_ADD_WRITABLE_NUMBER(".min", MakeNumber(info, &CParamInfo::GetMin, setMin, minInfo, changed)) &&
       ok;
  ok = WEXEL_ADD_WRITABLE_NUMBER(".max", MakeNumber(info, &CParamInfo::GetMax, setMax, maxInfo, changed)) &&
       ok;
  ok = WEXEL_ADD_WRITABLE_TEXT(".unit", MakeText(info, &CParamInfo::GetUnit, setUnit, unitInfo, changed)) &&
       ok;
  ok = WEXEL_ADD_WRITABLE_TEXT(".name", MakeText(info, &CParamInfo::GetName, setName, nameInfo, changed)) &&
       ok;
  return ok;
}

bool CSkinModel::AddTextValue(const char* id, const IConstCaptureParam& param, ISkinModelExposure* exposure) {
  const std::string name = std::string(id) + ".text_value";
  // The string registers its own family, whose members may be exposed on their own.
  auto* text = new DataModel::Objects::CCaptureString();
  text->GetInfoObject().SetName((std::string(param.GetInfo().GetName()) + " Value").c_str());
  bool accepted = false;
  CRegistration how;
  // The steps go to Register as callables. The family step captures name by reference, so it is
  // valid only while this function runs and must not be kept beyond the call.
  how.adapter = [text] {
    return new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureString>(text);
  };
  how.build = [this, text] { return m_builder.BuildConstStringSerializer(text, 0); };
  // Selects the read-only AddFamily overload. Passed as text itself, the string would match the
  // overload for ICaptureString and gain capture commands and a reset, although its content is
  // meant to follow the parameter.
  IConstCaptureString* constText = text;
  how.family = [this, &name, constText, exposure] { return AddFamily(name.c_str(), *constText, exposure); };
  // Two results are kept apart: accepted decides whether there is a string to link, and ok is what
  // the caller hears. An accepted string is linked even when ok is false.
  const bool ok = Register(name.c_str(), exposure, 1, how, &accepted);
  if (!accepted) return ok;
  // Made after the string is kept, so that it never follows a refused string.
  auto* link =
      new DataModel::Objects::CCaptureParamToStringLink(const_cast<IConstCaptureParam*>(&param), text);
  link->m_text.SetTextFormat("{text_value}");
  link->Enable(true);
  AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CCaptureParamToStringLink>(link));
  return ok;
}

bool CSkinModel::AddCapturingObject(const char* id, const Core::IConstCapture& capture,
                                    ISkinModelExposure* exposure) {
  const std::string name = std::string(id) + ".capturing";
  if (!IsCovered(exposure, name.c_str())) return true;
  // Beginning and ending a capture are separate events, so the mux joins them into one provider
  // that covers both changes of the flag. It is handed over as the companion, because the wrapper
  // and its change event refer to it for as long as they exist.
  auto* mux = new CoreUtilities::CEventProviderMux();
  mux->AddSource(capture.GetBeginCaptureEvents());
  mux->AddSource(capture.GetEndCaptureEvents());
  const CParamInfo info(DataModel::kBoolean, 0, 1, 0, (std::string(id) + " Capturing").c_str());
  auto* number = MakeConstNumber(capture, &Core::IConstCapture::IsCapturing, info, mux);
  return AddDerived(name, m_builder.BuildConstParamSerializer(number, 0),
                    new CoreUtilities::TDestroyAdapter<std::remove_pointer_t<decltype(number)>>(number),
                    new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux), mux, exposure);
}

bool CSkinModel::AddCaptureCommands(const char* id, Core::ICapture& capture, ISkinModelExposure* exposure) {
  // Each action holds the address of capture and the member function to call, so capture has to
  // outlive it. No change provider is passed, since a command has no value whose change could be
  // announced.
  auto add = [&](const char* suffix, const char* displayName, void (Core::ICapture::*member)()) {
    const std::string name = std::string(id) + suffix;
    if (!IsCovered(exposure, name.c_str())) return true;
    auto* action = new CAction(new Core::TCommand<Core::ICapture>(&capture, member), 1);
    action->GetActionInfo().SetName(displayName);
    return AddDerived(name, m_builder.BuildActionObject(action, 0),
                      new CoreUtilities::TDestroyAdapter<CAction>(action), nullptr, nullptr, exposure);
  };
  const bool ok = add(".BeginCapture", "Begin Capture", &Core::ICapture::BeginCapture);
  return add(".EndCapture", "End Capture", &Core::ICapture::EndCapture) && ok;
}

// The part that a curve, surface, custom property, group, string or read-only parameter shares
// whether or not it can be written: the capturing flag and the metadata. Commands and reset are
// added by the writable families.
bool CSkinModel::AddCaptureSubObjects(const char* id, const Core::IConstCapture& capture,
                                      const IConstObjectInfo& info, ISkinModelExposure* exposure) {
  const bool ok = AddCapturingObject(id, capture, exposure);
  return AddMetadataObjects(id, info.GetMetadataFactory(), exposure) && ok;
}

bool CSkinModel::AddParamSubObjects(const char* id, const IConstCaptureParam& param,
                                    ISkinModelExposure* exposure) {
  bool ok = AddParamNumbers(id, param.GetInfo(), exposure);
  ok = AddTextValue(id, param, exposure) && ok;
  return AddCaptureSubObjects(id, param, param.GetInfo(), exposure) && ok;
}

// Needs the concrete CCaptureParam, because its GetInfoObject gives the changeable description
// that AddEditableParamNumbers writes to. A parameter known only as ICaptureParam goes through
// AddParamNumbers instead and gets read-only description numbers.
bool CSkinModel::AddEditableParamSubObjects(const char* id, DataModel::Objects::CCaptureParam& param,
                                            ISkinModelExposure* exposure) {
  bool ok = AddEditableParamNumbers(id, param.GetInfoObject(), exposure);
  ok = AddTextValue(id, param, exposure) && ok;
  ok = AddCapturingObject(id, param, exposure) && ok;
  ok = AddCaptureCommands(id, param, exposure) && ok;
  ok = AddResetValue(id, new TResetCommand<ICaptureParam>(param), exposure) && ok;
  return AddMetadataObjects(id, param.GetInfo().GetMetadataFactory(), exposure) && ok;
}

bool CSkinModel::AddStringSubObjects(const char* id, const IConstCaptureString& string,
                                     ISkinModelExposure* exposure) {
  const std::string base(id);
  const std::string displayName = string.GetInfo().GetName();
  const CParamInfo lengthInfo(DataModel::kReal, 0, 1e16, 0, (displayName + " Length").c_str());
  // Counts bytes up to the terminating zero, not characters: abc gives 3, and a letter stored in
  // two bytes counts twice. Null gives 0 through TextOf. The length is tied to the string's value
  // event, whereas the default below is tied to the event of the description.
  auto length = [](const IConstCaptureString& s) {
    return static_cast<double>(std::strlen(TextOf(s.GetValue())));
  };
  const CStringInfo defaultInfo((displayName + " Default").c_str(), nullptr,
                                string.GetInfo().GetDefaultValue());
  const IConstStringInfo& info = string.GetInfo();
  bool ok = WEXEL_ADD_NUMBER(".length",
                             MakeConstNumber(string, length, lengthInfo, &string.GetValueChangedEvents()));
  ok = WEXEL_ADD_TEXT(".default", MakeConstText(info, &IConstStringInfo::GetDefaultValue, defaultInfo,
                                                &info.GetChangedEventProvider())) &&
       ok;
  return AddCaptureSubObjects(id, string, info, exposure) && ok;
}

bool CSkinModel::AddActionSubObjects(const char* id, IConstAction& action, ISkinModelExposure* exposure) {
  const std::string base(id);
  const std::string displayName = action.GetInfo().GetName();
  // Running is a flag from 0 to 1, and the text list supplies the words stopped and running for
  // showing it.
  const CParamInfo runningInfo(DataModel::kBoolean, 0, 1, 0, (displayName + " Running").c_str(), nullptr,
                               nullptr, new DataModel::Objects::CEnumToText("stopped;running", 0));
  const CStringInfo nameInfo((displayName + " Name").c_str(), nullptr, displayName.c_str());
  // Reads the name through the action instead of capturing displayName, so that a later renaming
  // can show; the event of the action's description is passed along to announce it.
  auto actionName = [](IConstAction& a) { return a.GetInfo().GetName(); };
  bool ok = WEXEL_ADD_NUMBER(".running", MakeConstNumber(action, &IConstAction::IsRunning, runningInfo,
                                                         &action.GetRunningStateEvent()));
  ok = WEXEL_ADD_TEXT(".name", MakeConstText(action, actionName, nameInfo,
                                             &action.GetInfo().GetChangedEventProvider())) &&
       ok;
  return AddMetadataObjects(id, action.GetInfo().GetMetadataFactory(), exposure) && ok;
}

#undef WEXEL_ADD_NUMBER
#undef WEXEL_ADD_WRITABLE_NUMBER
#undef WEXEL_ADD_TEXT
#undef WEXEL_ADD_WRITABLE_TEXT

// The curve, surface, custom property and group families of the writable kinds.
template <class TWrite>
bool CSkinModel::AddWritableCaptureFamily(const char* id, TWrite& object, ISkinModelExposure* exposure) {
  // TWrite is deduced as the interface, which lets TResetCommand find its matching ResetValue. For
  // an objects group that is the overload walking the members, so the group's reset action resets
  // what it holds.
  bool ok = AddCaptureSubObjects(id, object, object.GetInfo(), exposure);
  ok = AddCaptureCommands(id, object, exposure) && ok;
  ok = AddResetValue(id, new TResetCommand<TWrite>(object), exposure) && ok;
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

// The static type at the call picks the family: CCaptureParam gets writable description numbers,
// ICaptureParam read-only numbers with commands and reset, and IConstCaptureParam neither commands
// nor reset. Passing a narrower or wider type therefore changes which objects appear under the id.
bool CSkinModel::AddFamily(const char* id, DataModel::Objects::CCaptureParam& object,
                           ISkinModelExposure* exposure) {
  const bool ok = AddEditableParamSubObjects(id, object, exposure);
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

bool CSkinModel::AddFamily(const char* id, ICaptureParam& object, ISkinModelExposure* exposure) {
  bool ok = AddParamNumbers(id, object.GetInfo(), exposure);
  ok = AddTextValue(id, object, exposure) && ok;
  ok = AddCapturingObject(id, object, exposure) && ok;
  ok = AddCaptureCommands(id, object, exposure) && ok;
  ok = AddResetValue(id, new TResetCommand<ICaptureParam>(object), exposure) && ok;
  ok = AddMetadataObjects(id, object.GetInfo().GetMetadataFactory(), exposure) && ok;
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

bool CSkinModel::AddFamily(const char* id, IConstCaptureParam& object, ISkinModelExposure* exposure) {
  const bool ok = AddParamSubObjects(id, object, exposure);
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

// AddStringSubObjects already brings the capturing flag and the metadata by way of
// AddCaptureSubObjects, so only the commands, the reset and the change event are added here.
bool CSkinModel::AddFamily(const char* id, ICaptureString& object, ISkinModelExposure* exposure) {
  bool ok = AddStringSubObjects(id, object, exposure);
  ok = AddCaptureCommands(id, object, exposure) && ok;
  ok = AddResetValue(id, new TResetCommand<ICaptureString>(object), exposure) && ok;
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

bool CSkinModel::AddFamily(const char* id, IConstCaptureString& object, ISkinModelExposure* exposure) {
  const bool ok = AddStringSubObjects(id, object, exposure);
  return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;
}

// Defines both overloads for one kind. The writable one adds commands and a reset through
// AddWritableCaptureFamily; the read-only one stops at state, metadata and the change event.
#define WEXEL_CAPTURE_FAMILIES(Writable, Const)                                                \
  bool CSkinModel::AddFamily(const char* id, Writable& object, ISkinModelExposure* exposure) { \
    return AddWritableCaptureFamily(id, object, exposure);                                     \
  }                                                                                            \
  bool CSkinModel::AddFamily(const char* id, Const& object, ISkinModelExposure* exposure) {    \
    const bool ok = AddCaptureSubObjects(id, object, object.GetInfo(), exposure);              \
    return AddValueChanged(id, object.GetValueChangedEvents(), exposure) && ok;                \
  }
WEXEL_CAPTURE_FAMILIES(ICaptureCurve, IConstCaptureCurve)
WEXEL_CAPTURE_FAMILIES(ICaptureSurface, IConstCaptureSurface)
WEXEL_CAPTURE_FAMILIES(ICaptureCustomProperty, IConstCaptureCustomProperty)
WEXEL_CAPTURE_FAMILIES(DataModel::IObjectsGroup, DataModel::IConstObjectsGroup)
#undef WEXEL_CAPTURE_FAMILIES

bool CSkinModel::AddFamily(const char* id, IConstAction& object, ISkinModelExposure* exposure) {
  // No value_changed event is added for the action itself, since it carries no value; its running
  // state announces changes through the event of the .running object.
  return AddActionSubObjects(id, object, exposure);
}

// Registers each named metadata entry as an object of its own: the entry color of gain becomes
// gain.meta.color. A missing factory or name iterator means there is nothing to add and counts as
// success.
bool CSkinModel::AddMetadataObjects(const char* id, const Runtime::IClonableNamedObjectsFactory* metadata,
                                    ISkinModelExposure* exposure) {
  if (!metadata) return true;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(metadata->CreateNamesIterator());
  if (!names) return true;
  bool ok = true;
  for (names->First(); !names->IsDone(); names->Next()) {
    const char* entry = names->Current();
    const std::string name = std::string(id) + ".meta." + TextOf(entry);
    // Tested before the factory is asked, so that no object is created for a name that is left
    // out.
    if (!IsCovered(exposure, name.c_str())) continue;
    // The first interface the factory yields decides the kind.
    auto create = [&](auto* typed) -> decltype(typed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      // The cast relies on the factory answering the identifier of T with a pointer to exactly
      // that interface, so the identifier and the cast have to name the same type.
      return static_cast<T*>(
          metadata->CreateObject(entry, Runtime::TInterfaceIdentifier<T>::Get(), m_invoker));
    };
    const char* n = name.c_str();
    // Within each kind the writable interface is tried before the read-only one, so an entry that
    // can give both is registered as writable. The chain ends at the first object created, so an
    // entry yields no more than one. An entry that gives none of these interfaces is skipped and
    // leaves ok unchanged.
    if (auto* p = create(static_cast<ICaptureParam*>(nullptr))) {
      ok = AddParam(n, p, exposure, 1) && ok;
    } else if (auto* cp = create(static_cast<IConstCaptureParam*>(nullptr))) {
      ok = AddConstParam(n, cp, exposure, 1) && ok;
    } else if (auto* s = create(static_cast<ICaptureString*>(nullptr))) {
      ok = AddString(n, s, exposure, 1) && ok;
    } else if (auto* cs = create(static_cast<IConstCaptureString*>(nullptr))) {
      ok = AddConstString(n, cs, exposure, 1) && ok;
    } else if (auto* c = create(static_cast<ICaptureCurve*>(nullptr))) {
      ok = AddCurve(n, c, exposure, 1) && ok;
    } else if (auto* cc = create(static_cast<IConstCaptureCurve*>(nullptr))) {
      ok = AddConstCurve(n, cc, exposure, 1) && ok;
    } else if (auto* f = create(static_cast<ICaptureSurface*>(nullptr))) {
      ok = AddSurface(n, f, exposure, 1) && ok;
    } else if (auto* cf = create(static_cast<IConstCaptureSurface*>(nullptr))) {
      ok = AddConstSurface(n, cf, exposure, 1) && ok;
    } else if (auto* q = create(static_cast<ICaptureCustomProperty*>(nullptr))) {
      ok = AddCustomProperty(n, q, exposure, 1) && ok;
    } else if (auto* cq = create(static_cast<IConstCaptureCustomProperty*>(nullptr))) {
      ok = AddConstCustomProperty(n, cq, exposure, 1) && ok;
    }
  }
  return ok;
}

}  // namespace Wexel::AppEngine
