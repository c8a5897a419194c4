#include "appengine/model/ModelPreParseHandlers.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/SkinModelFactory.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine::ModelPreParse {

using Containers::IConstNamedAttributes;

namespace {

bool PreParseModel(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  if (const char* id = attributes.GetAttribute("id")) f.GetSkinModel()->SetName(id);
  return true;
}

bool PreParseObjectFlags(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const bool exposed = IsAffirmed(attributes.GetAttribute("exposed"));
  const char* id = attributes.GetAttribute("id");
  if (!id) return true;
  if (exposed || IsAffirmed(attributes.GetAttribute("persistent"))) f.GetRequiredObjects().Expose(id);
  if (exposed && f.GetExposedObjects()) f.GetExposedObjects()->Expose(id);
  return true;
}

bool PreParseLists(CSkinModelFactory& f, const IConstNamedAttributes& attributes, const char* first,
                   const char* second, bool exposeToo) {
  for (const char* name : {first, second}) {
    if (!name) continue;
    f.AddIdentifierList(attributes.GetAttribute(name));
    if (exposeToo && f.GetExposedObjects())
      f.AddIdentifierList(attributes.GetAttribute(name), f.GetExposedObjects());
  }
  return true;
}

void RegisterLinkPreParse(CSkinModelFactory& f, const char* element, bool multiple, const char* from,
                          const char* to, const char* what) {
  f.GetParser().RegisterBeginElementHandler(
      element, [&f, multiple, from, to, what](const IConstNamedAttributes& a) {
        const char* source = a.GetAttribute(from);
        const char* target = a.GetAttribute(to);
        if (IsEmptyText(source) || IsEmptyText(target)) {
          const char* missing = IsEmptyText(target) ? to : from;
          f.ReportError(std::string(f.GetParser().GetCurrentElementName()) + ": invalid " + what +
                        ", missing " + missing + " attribute.");
          return true;
        }
        if (multiple) {
          f.AddIdentifierList(source);
          f.AddIdentifierList(target);
        } else {
          f.GetRequiredObjects().Expose(source);
          f.GetRequiredObjects().Expose(target);
        }
        return true;
      });
}

bool PreParseFormulaParam(CSkinModelFactory& f, const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  bool ok = true;
  if (!IsEmptyText(id)) {
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
    ok = f.CollectFormulaIdentifiers(id, formula.get());
  }
  return PreParseObjectFlags(f, attributes) && ok;
}

}  // namespace

void RegisterHandlers(CSkinModelFactory& f) {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = f.GetParser();
  p.RegisterBeginElementHandler("MODEL", [&f](A a) { return PreParseModel(f, a); });
  for (const char* link : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                           "PARAM_ANIMATED_LINK", "PROPERTY_LINK"}) {
    RegisterLinkPreParse(f, link, false, "from", "to", "link");
  }
  for (const char* link : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"}) {
    RegisterLinkPreParse(f, link, true, "from", "to", "link");
  }
  RegisterLinkPreParse(f, "PARAM_CONNECTION", false, "id1", "id2", "connection");
  for (const char* element : {"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"}) {
    p.RegisterBeginElementHandler(element, [&f](A a) { return PreParseObjectFlags(f, a); });
  }
  struct CRequires {
    const char* element;
    std::vector<const char*> names;
  };
  const std::vector<CRequires> requirements = {
      {"PARAM_ANIMATOR", {"param_id"}},
      {"CURVE_FROM_PARAM_OVER_TIME", {"param_id"}},
      {"CURVE_VALUE_PARAM", {"curve_id", "x_param_id"}},
      {"SURFACE_FROM_CURVE_OVER_TIME", {"curve_id"}},
      {"SURFACE_VALUE_PARAM", {"surface_id", "x_param_id", "y_param_id"}},
  };
  for (const CRequires& row : requirements) {
    p.RegisterBeginElementHandler(row.element, [&f, names = row.names](A a) {
      for (const char* name : names) f.RequireAttribute(a, name);
      return PreParseObjectFlags(f, a);
    });
  }
  p.RegisterBeginElementHandler("FORMULA_PARAM", [&f](A a) { return PreParseFormulaParam(f, a); });
  // The formulas are read with the variables the build uses.
  p.RegisterBeginElementHandler("FORMULA_CURVE", [&f](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* variable = a.GetAttribute("variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(Math::CreateParametrizedFunction(
          a.GetAttribute("formula"), IsEmptyText(variable) ? "x" : variable));
      ok = f.CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(f, a) && ok;
  });
  p.RegisterBeginElementHandler("FORMULA_SURFACE", [&f](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* x = a.GetAttribute("x_variable");
      const char* y = a.GetAttribute("y_variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
          Math::CreateParametrizedBinaryFunction(a.GetAttribute("formula"), IsEmptyText(x) ? "x" : x,
                                                 IsEmptyText(y) ? "y" : y));
      ok = f.CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(f, a) && ok;
  });
  for (const char* element :
       {"CONST_PROPERTY_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "REQUIRED_OBJECTS"}) {
    p.RegisterBeginElementHandler(
        element, [&f](A a) { return PreParseLists(f, a, "object_ids", "param_ids", false); });
  }
  p.RegisterBeginElementHandler("CONST_STRING_SELECTOR",
                                [&f](A a) { return PreParseLists(f, a, "string_ids", "param_ids", false); });
  p.RegisterBeginElementHandler("EXPOSED_OBJECTS",
                                [&f](A a) { return PreParseLists(f, a, "object_ids", nullptr, true); });
  p.RegisterBeginElementHandler("GROUP", [&f](A a) {
    PreParseLists(f, a, "object_ids", nullptr, false);
    return PreParseObjectFlags(f, a);
  });
  p.RegisterBeginElementHandler("SCRIPT",
                                [&f](A a) { return PreParseLists(f, a, "requires", nullptr, true); });
  p.RegisterBeginElementHandler("FUNCTION_INVOKE_ACTION", [&f](A a) {
    const char* function = a.GetAttribute("function");
    const char* url = a.GetAttribute("arg_url");
    if (!function || std::strcmp(function, "OpenUrl") != 0 || !url) return true;
    const std::size_t n = std::strlen(url);
    const bool quoted = n >= 2 && url[0] == '\'' && url[n - 1] == '\'';
    if (!quoted) f.GetRequiredObjects().Expose(url);
    return true;
  });
  p.RegisterBeginElementHandler("ACTION_TRIGGER", [&f](A a) {
    f.RequireAttribute(a, "action_id");
    f.AddIdentifierList(a.GetAttribute("event_id"));
    f.AddIdentifierList(a.GetAttribute("event_ids"));
    bool ok = true;
    if (const char* condition = a.GetAttribute("condition_formula")) {
      std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
          Math::CreateParametrizedConstant(condition));
      ok = f.CollectFormulaIdentifiers("ACTION_TRIGGER", formula.get());
    }
    PreParseLists(f, a, "requires", nullptr, true);
    return ok;
  });
  p.RegisterBeginElementHandler("ACTION", [&f](A a) {
    const char* type = a.GetAttribute("type");
    bool ok = true;
    if (type && std::strcmp(type, "Script") == 0) {
      PreParseLists(f, a, "requires", nullptr, true);
    } else if (CCustomActionType* entry = f.FindActionType(type)) {
      entry->SetBuildContext(&f);
      ok = entry->PrepareCustomAction(a);
      entry->SetBuildContext(nullptr);
    } else {
      f.ReportError(std::string(type ? type : "") + ": unkown action type");
      ok = false;
    }
    return PreParseObjectFlags(f, a) && ok;
  });
}

}  // namespace Wexel::AppEngine::ModelPreParse
