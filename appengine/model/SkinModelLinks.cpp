// The link and connection elements: single links of every value kind, the parameter
// connection, animated links and the multiple links with their combining functions.
// Every end is bound at the link step, so a link may name objects declared later.
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "datamodel/CaptureParamConnection.h"
#include "datamodel/CaptureParamLink.h"
#include "datamodel/CaptureParamTimeLink.h"
#include "datamodel/CaptureParamToStringLink.h"
#include "datamodel/MultipleCaptureObjectLink.h"
#include "datamodel/SkinAttributes.h"
#include "math/FormulaBuilder.h"
#include "math/FunctionsOperation.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;
using namespace DataModel::Objects;

namespace {

// Both ends present and not empty; otherwise the element's message naming the second
// end unless only the first is missing.
bool CheckEnds(CSkinModelFactory& f, const IConstNamedAttributes& a, const char* first, const char* second,
               const char* what) {
  // An attribute that is absent and one that is present but empty are treated alike.
  const char* one = a.GetAttribute(first);
  const char* two = a.GetAttribute(second);
  if (!IsEmptyText(one) && !IsEmptyText(two)) return true;
  // With only the first end missing the message names the first. With both missing it names the
  // second, since that one is tested first.
  f.ReportError(std::string(f.GetParser().GetCurrentElementName()) + ": invalid " + what + ", missing " +
                (IsEmptyText(two) ? second : first) + " attribute.");
  return false;
}

// The defaults differ: triggering on modification needs the exact word "modify", while capturing
// stays on unless the attribute negates it.
template <class TLink>
void ReadTriggerSettings(TLink& link, const IConstNamedAttributes& a) {
  link.m_triggerOnModify = TextEquals(a.GetAttribute("trigger_condition"), "modify");
  link.m_captureEnabled = !IsNegated(a.GetAttribute("capture_enabled"));
}

// The link's ends, bound at the link step: the source read-only, the target writable.
template <class TLink>
void QueueEnds(CSkinModelFactory& f, TLink* link, const IConstNamedAttributes& a) {
  using TSource = typename TLink::SourceType;
  using TTarget = typename TLink::TargetType;
  // Only the identifier is handed over here. The lookup waits for the link step, and the source's
  // command is queued ahead of the target's.
  f.AddLinkCommand(new TConnectCommand<TLink, TSource>(f.GetLookup(), link, &TLink::ConnectSource,
                                                       a.GetAttribute("from")));
  f.AddLinkCommand(
      new TConnectCommand<TLink, TTarget>(f.GetLookup(), link, &TLink::ConnectTarget, a.GetAttribute("to")));
  // Set at once and not queued, so the settings are in place before the link step binds either
  // end.
  ReadTriggerSettings(*link, a);
}

// A formula mapping (it wins) or a named response curve.
template <class TLink>
bool ReadMapping(CSkinModelFactory& f, TLink& link, const IConstNamedAttributes& a) {
  // The test is for presence, not for content: an empty formula attribute still takes this path
  // and keeps response_curve from being read.
  if (const char* formula = a.GetAttribute("formula")) {
    // Without a variable name the formula is read in x, as in "2*x". With variable="t" the same
    // mapping is written "2*t".
    const char* variable = a.GetAttribute("variable");
    Math::IFunction* mapping =
        Math::CreateFunctionFromFormula(formula, IsEmptyText(variable) ? "x" : variable);
    // A formula that cannot be built ends the reading here. The response curve is not used as a
    // fallback, even when one is given.
    if (!mapping) {
      f.ReportError("Cannot create curve for link, invalid formula.");
      return false;
    }
    link.SetMappingFunction(mapping, 1);
    return true;
  }
  link.SetResponseCurve(GetResponseCurveAttribute(&a, "response_curve"));
  return true;
}

// Shows the link's diff flag as a setting called mode with the two words normal and diff. The
// getter and setter work on the link itself, so the flag is not stored a second time.
template <class TLink>
bool ExposeModeParam(CSkinModelFactory& f, TLink& link, const IConstNamedAttributes& a) {
  return ExposeBooleanSetting<TLink>(
      f, link, a, a.GetAttribute("id"), "mode", "normal;diff", [](TLink& l) { return l.IsDiffMode(); },
      [](TLink& l, bool v) { l.SetDiffMode(v); });
}

// Creates a connection and hands it to the model straight away, before its ends and settings are
// read. Callers go on using the returned pointer but must not delete it, also when a later step
// fails.
template <class TLink, class... TArgs>
TLink* NewConnection(CSkinModelFactory& f, TArgs... args) {
  // A nullptr argument keeps its own type on the way through and so fits a pointer parameter of
  // the constructor. A literal 0 would arrive as an int and would not convert.
  auto* link = new TLink(args...);
  f.GetSkinModel()->AddConnection(link, 1);
  return link;
}

bool StartParamLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  // Checked before anything is created, so an element with a missing end adds no link to the
  // model.
  if (!CheckEnds(f, a, "from", "to", "link")) return false;
  auto* link = NewConnection<CCaptureParamLink>(f, nullptr, nullptr);
  QueueEnds(f, link, a);
  const char* id = a.GetAttribute("id");
  link->SetDiffMode(TextEquals(a.GetAttribute("mode"), "diff"));
  // The results are gathered in variables and not chained with &&, so a bad formula does not stop
  // the reverse and enabled settings from being read.
  const bool mapped = ReadMapping(f, *link, a);
  const bool reverse = f.ExposeReverseParam(*link, a, nullptr, id);
  const bool enabled = f.ExposeEnabledParam(*link, a, nullptr, id);
  // Off unless the attribute affirms it.
  link->SetNormalized(IsAffirmed(a.GetAttribute("normalized")));
  const bool ok = mapped && reverse && enabled;
  // The mode parameter is exposed only when all the steps before it succeeded. The mode itself was
  // already set from the attribute above, so the link works in it either way.
  return ok && ExposeModeParam(f, *link, a);
}

// Ties two parameters as a first and a second end instead of a source and a target. Both are bound
// through the writable interface, unlike the read-only source of a link.
bool StartParamConnection(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  if (!CheckEnds(f, a, "id1", "id2", "connection")) return false;
  using C = CCaptureParamConnection;
  auto* connection = NewConnection<C>(f, nullptr, nullptr);
  f.AddLinkCommand(
      new TConnectCommand<C, ICaptureParam>(f.GetLookup(), connection, &C::SetFirst, a.GetAttribute("id1")));
  f.AddLinkCommand(
      new TConnectCommand<C, ICaptureParam>(f.GetLookup(), connection, &C::SetSecond, a.GetAttribute("id2")));
  connection->SetResponseCurve(GetResponseCurveAttribute(&a, "response_curve"));
  connection->SetDiffMode(TextEquals(a.GetAttribute("mode"), "diff"));
  // On by default: only a negating word turns the constraint off, whereas normalized below has to
  // be affirmed.
  connection->SetConstraint(!IsNegated(a.GetAttribute("constraint")));
  const char* id = a.GetAttribute("id");
  const bool reverse = f.ExposeReverseParam(*connection, a, nullptr, id);
  const bool enabled = f.ExposeEnabledParam(*connection, a, nullptr, id);
  connection->SetNormalized(IsAffirmed(a.GetAttribute("normalized")));
  const bool ok = reverse && enabled;
  return ok && ExposeModeParam(f, *connection, a);
}

bool StartParamToStringLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  if (!CheckEnds(f, a, "from", "to", "link")) return false;
  auto* link = NewConnection<CCaptureParamToStringLink>(f, nullptr, nullptr);
  QueueEnds(f, link, a);
  const bool enabled = f.ExposeEnabledParam(*link, a, nullptr, a.GetAttribute("id"));
  // The format is read on the left of && so that it reaches the link even when exposing the
  // enabled parameter failed.
  return f.ReadTextFormat(link->m_text, a, nullptr) && enabled;
}

bool StartParamAnimatedLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  if (!CheckEnds(f, a, "from", "to", "link")) return false;
  // This link is built on the model's timer provider and not on two empty ends. Its ends still
  // come from the queued commands, as with the other links.
  auto* link = NewConnection<CCaptureParamTimeLink>(f, f.GetSkinModel()->GetTimerProvider());
  QueueEnds(f, link, a);
  const char* id = a.GetAttribute("id");
  const bool refresh = f.ExposeRefreshTimeParam(*link, a, nullptr, id);
  // The value -1 stands for no duration: the link then keeps the one it was built with. A text of
  // 250 sets 250, and a written -1 acts like an absent attribute.
  const int duration = IntOr(a.GetAttribute("duration_ms"), -1);
  if (duration != -1) link->SetDuration(duration);
  // The enabled parameter is exposed first and the earlier result joined after it, so neither
  // failure hides the other setting.
  return f.ExposeEnabledParam(*link, a, nullptr, id) && refresh;
}

// Serves the curve, surface, string and property links, which read no mapping, mode or reverse
// setting. A new link type fits here if it has a constructor taking two null ends, the SourceType
// and TargetType names, and ConnectSource and ConnectTarget.
template <class TLink>
bool StartCopyingLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  if (!CheckEnds(f, a, "from", "to", "link")) return false;
  auto* link = NewConnection<TLink>(f, nullptr, nullptr);
  QueueEnds(f, link, a);
  return f.ExposeEnabledParam(*link, a, nullptr, a.GetAttribute("id"));
}

// The trigger settings and every end of a multiple link, each bound at the link step.
template <class TLink, class TSource, class TTarget>
bool ReadMultipleLinkEndpoints(CSkinModelFactory& f, const IConstNamedAttributes& a, TLink* link) {
  ReadTriggerSettings(*link, a);
  // The callers have created the link by now and go on reading its other settings after a false
  // result. With an end missing, no source or target is queued at all.
  if (!CheckEnds(f, a, "from", "to", "link")) return false;
  // Every listed identifier gets a command of its own, queued in the order of the list, with all
  // sources before the first target.
  for (const std::string& source : SplitList(a.GetAttribute("from"))) {
    f.AddLinkCommand(
        new TConnectCommand<TLink, TSource>(f.GetLookup(), link, &TLink::AddSource, source.c_str()));
  }
  for (const std::string& target : SplitList(a.GetAttribute("to"))) {
    f.AddLinkCommand(
        new TConnectCommand<TLink, TTarget>(f.GetLookup(), link, &TLink::AddTarget, target.c_str()));
  }
  return f.ExposeEnabledParam(*link, a, nullptr, a.GetAttribute("id"));
}

bool StartParamMultiLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  auto* link = NewConnection<CMultipleCaptureParamLink>(f);
  const bool ends =
      ReadMultipleLinkEndpoints<CMultipleCaptureParamLink, IConstCaptureParam, ICaptureParam>(f, a, link);
  // Read whatever the ends gave. The three results are joined only at the end, so one pass reports
  // every problem of the element.
  const bool mapped = ReadMapping(f, *link, a);
  link->SetMuxFunction(GetMuxFunction(a.GetAttribute("mux_function")));
  link->SetNormalized(IsAffirmed(a.GetAttribute("normalized")));
  const bool reverse = f.ExposeReverseParam(*link, a, nullptr, a.GetAttribute("id"));
  // The presence of the attribute switches the bound on, and its text gives the value, with 0 as
  // the fallback. The lower and upper bounds are independent, so a link may have just one of them.
  if (const char* bound = a.GetAttribute("trigger_min")) {
    link->SetMinTriggerEnabled(true);
    link->SetMinTrigger(RealOr(bound, 0));
  }
  if (const char* bound = a.GetAttribute("trigger_max")) {
    link->SetMaxTriggerEnabled(true);
    link->SetMaxTrigger(RealOr(bound, 0));
  }
  return ends && reverse && mapped;
}

bool StartCurveMultiLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  auto* link = NewConnection<CMultipleCaptureCurveLink>(f);
  const bool ends =
      ReadMultipleLinkEndpoints<CMultipleCaptureCurveLink, IConstCaptureCurve, ICaptureCurve>(f, a, link);
  // The link keeps a copy of the combination.
  if (std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> operation{ReadCurveMuxFunction(a)})
    link->SetOperation(*operation);
  // The combining function does not affect the result: with no known word the link simply keeps
  // the operation it was built with.
  return ends;
}

bool StartStringMultiLink(CSkinModelFactory& f, const IConstNamedAttributes& a) {
  auto* link = NewConnection<CMultipleCaptureStringLink>(f);
  const bool ends =
      ReadMultipleLinkEndpoints<CMultipleCaptureStringLink, IConstCaptureString, ICaptureString>(f, a, link);
  // Passed on as it stands, so an absent attribute reaches the link as null.
  link->SetSeparator(a.GetAttribute("separator"));
  return ends;
}

}  // namespace

// Turns one of the four signs into a new function object that the caller owns and must free. For
// any other word it returns null, which callers have to test before use.
Math::TNFunctionsAggregate<Math::IFunction>* ReadCurveMuxFunction(const IConstNamedAttributes& attributes) {
  const char* word = attributes.GetAttribute("mux_function");
  if (TextEquals(word, "+")) return new Math::CFunctionsSum();
  if (TextEquals(word, "-")) return new Math::CFunctionsDifference();
  if (TextEquals(word, "*")) return new Math::CFunctionsProduct();
  if (TextEquals(word, "/")) return new Math::CFunctionsDivision();
  return nullptr;
}

// Ties the element names to their builders. The four copying links share one template, so a change
// to StartCopyingLink reaches all four elements.
void RegisterLinkBuilders(CSkinModelFactory& factory) {
  RegisterBuilderTable(factory, {
                                    {"PARAM_LINK", &StartParamLink},
                                    {"PARAM_TO_STRING_LINK", &StartParamToStringLink},
                                    {"PARAM_MULTI_LINK", &StartParamMultiLink},
                                    {"PARAM_CONNECTION", &StartParamConnection},
                                    {"CURVE_LINK", &StartCopyingLink<CCaptureCurveLink>},
                                    {"SURFACE_LINK", &StartCopyingLink<CCaptureSurfaceLink>},
                                    {"CURVE_MULTI_LINK", &StartCurveMultiLink},
                                    {"STRING_LINK", &StartCopyingLink<CCaptureStringLink>},
                                    {"STRING_MULTI_LINK", &StartStringMultiLink},
                                    {"PARAM_ANIMATED_LINK", &StartParamAnimatedLink},
                                    {"PROPERTY_LINK", &StartCopyingLink<CCaptureCustomPropertyLink>},
                                });
}

}  // namespace Wexel::AppEngine
