// The element handlers of the model factory: what each element records while the model
// is pre-parsed, and the builders of the MODEL, PARAM and identifier-list elements.
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ConnectCommands.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/model/SkinModelFactory.h"
#include "core/NumberText.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/ConstantToCaptureParamAdapter.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ParamTextEnumValueBuilderString.h"
#include "datamodel/ParametrizedCaptureObject.h"
#include "datamodel/SharedMetadata.h"
#include "math/FormulaBuilder.h"

namespace Wexel::AppEngine {

using Containers::IConstNamedAttributes;

namespace {

std::string Prefixed(const char* prefix, const char* name) {
  return std::string(prefix ? prefix : "") + name;
}

int TypeOr(const char* text, int fallback) {
  if (!text) return fallback;
  if (std::strcmp(text, "boolean") == 0) return DataModel::kBoolean;
  if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0) return DataModel::kInteger;
  return fallback;
}

int CountSeparators(const char* list) {
  int count = 0;
  for (const char* p = list ? list : ""; *p; ++p) count += *p == ';';
  return count;
}

// Makes the loader class under the loader attribute's name, for the loader interface only.
class CFileLoaderFactory : public virtual Runtime::IClonableNamedObjectsFactory {
 public:
  CFileLoaderFactory(std::string classId, std::string name)
      : m_classId(std::move(classId)), m_name(std::move(name)) {}
  void* CreateObject(const char* name, const char* typeId, System::IThreadInvoker*) const override {
    if (!name || !typeId || m_name != name) return nullptr;
    if (std::strcmp(typeId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId) != 0)
      return nullptr;
    return Runtime::CreateObject(m_classId.c_str(), typeId);
  }
  bool DestroyObject(void* object, const char* typeId) const override {
    if (!typeId || std::strcmp(typeId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId) != 0)
      return false;
    delete static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CFileLoaderFactory(m_classId, m_name); }

 private:
  std::string m_classId;
  std::string m_name;
};

}  // namespace

// ---- Common attributes ----

bool CSkinModelFactory::ReadObjectInfoAttributes(DataModel::IObjectInfo& info,
                                                 const IConstNamedAttributes& attributes,
                                                 const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  if (const char* name = text("name")) info.SetName(name);
  if (const char* comment = text("comment")) info.SetComment(comment);
  DataModel::Objects::CMTSharedMetadata metadata;
  bool used = false;
  const char* locked = text("locked");
  if (locked && std::strcmp(locked, "never") != 0) {
    if (std::strcmp(locked, "always") == 0) {
      metadata.AddLockedParam();
    } else {
      metadata.AddLockedParamWithDefault(IsAffirmed(locked));
    }
    used = true;
  }
  if (const char* context = text("lock_context")) {
    metadata.AddLockContext(context);
    used = true;
  }
  if (const char* context = text("persistence_context"); !IsEmptyText(context)) {
    metadata.AddPersistenceContext(context);
    used = true;
  }
  bool ok = true;
  std::string types = text("load_file_types") ? text("load_file_types") : "";
  std::size_t start = 0;
  while (!types.empty() && start <= types.size()) {
    const std::size_t end = std::min(types.find(';', start), types.size());
    std::string item = types.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    const std::string type = item == "*.*" ? "ANY" : (item.rfind("*.", 0) == 0 ? item.substr(2) : item);
    const std::string attribute = Prefixed(prefix, (type + "_file_loader").c_str());
    const char* classId = attributes.GetAttribute(attribute.c_str());
    if (IsEmptyText(classId)) {
      Error("missing " + attribute + " attribute");
      ok = false;
      continue;
    }
    if (!Runtime::CanCreateObject(classId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId)) {
      Error(std::string(classId) + ": invalid file loader type");
      ok = false;
      continue;
    }
    const CFileLoaderFactory loader(classId, type + "_file_loader");
    metadata.AddMetadataFactory(&loader);
    used = true;
  }
  if (used) info.SetMetadataFactory(&metadata);
  return ok;
}

bool CSkinModelFactory::ReadValueFormat(DataModel::Objects::CParamValueToText& format,
                                        const IConstNamedAttributes& attributes, const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  if (const char* valueFormat = text("value_format")) {
    if (DataModel::Objects::CParamValueToText::IsValidValueFormat(valueFormat)) {
      format.SetValueFormat(valueFormat);
    } else {
      Warning(std::string(m_parser->GetCurrentElementName()) + ", '" + valueFormat +
              "' : Invalid value format. Using default.");
    }
  }
  format.SetValueSuffix(IsAffirmed(text("value_suffix")));
  format.SetDropTrailingZeros(IsAffirmed(text("drop_trailing_zeros")));
  format.SetSignificantDigits(IntOr(text("significant_digits"), -1));
  format.SetAddSpaceAfterValue(IsAffirmed(text("add_space_after_value")));
  return true;
}

bool CSkinModelFactory::ReadTextFormat(DataModel::Objects::CParamDataToText& converter,
                                       const IConstNamedAttributes& attributes, const char* prefix) {
  if (const char* content = attributes.GetAttribute(Prefixed(prefix, "content").c_str()))
    converter.SetTextFormat(content);
  return ReadValueFormat(converter.m_valueToText, attributes, prefix);
}

bool CSkinModelFactory::ReadStringDescription(DataModel::Objects::CStringInfo& info,
                                              const IConstNamedAttributes& attributes, const char* prefix) {
  const bool ok = ReadObjectInfoAttributes(info, attributes, prefix);
  if (const char* text = attributes.GetAttribute("default")) info.SetDefaultValue(text);
  return ok;
}

bool CSkinModelFactory::ReadParamDescription(DataModel::Objects::CParamInfo& info,
                                             const IConstNamedAttributes& attributes, const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  info.SetType(TypeOr(text("type"), info.GetType()));
  if (info.GetType() == DataModel::kBoolean || info.GetType() == DataModel::kTwoState) {
    info.SetMin(0);
    info.SetMax(1);
  }
  const bool hasMax = text("max") != nullptr;
  info.SetMax(RealOr(text("max"), info.GetMax()));
  info.SetMin(RealOr(text("min"), info.GetMin()));
  info.SetDefaultValue(RealOr(text("default"), info.GetDefaultValue()));
  info.SetUnit(text("unit"));
  bool ok = ReadObjectInfoAttributes(info, attributes, prefix);
  const char* type = text("type");
  const char* values = text("enum_values");
  const bool enumeration = type && std::strcmp(type, "enumeration") == 0;
  auto fitRange = [&] {
    const int count = CountSeparators(values);
    if (hasMax && info.GetMax() - info.GetMin() != count) {
      Warning("the number of values in the enumeration list is different from specified min/max range");
    }
    info.SetMax(info.GetMin() + count);
  };
  // Value texts that can change at run time, when the skin refers to them.
  const char* id = attributes.GetAttribute("id");
  auto required = [&](const char* name) {
    const std::string sub = IsEmptyText(id) ? std::string() : std::string(id) + "." + Prefixed(prefix, name);
    return !sub.empty() && IsRequired(sub.c_str()) ? sub : std::string();
  };
  const std::string enumId = required("enum_values");
  const std::string formatId = required("value_format");
  const std::string minId = required("min");
  if (!enumId.empty() || !formatId.empty() || !minId.empty()) {
    auto* format = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormat(*format, attributes, prefix);
    auto* names = new DataModel::Objects::CParamTextEnumValueBuilderString(&info, format);
    names->SetCaseSensitive(IsAffirmed(text("case_sensitive")));
    if (const char* outside = attributes.GetAttribute("out_of_bounds_value"))
      names->SetOutOfBoundsValue(outside);
    if (enumeration && values) {
      fitRange();
      names->SetValue(values);
    }
    names->GetInfoObject().SetName("Enum Values");
    // On the disconnect list: it stops following the description before anything goes.
    // A taken identifier would refuse the names and destroy the format with them, which
    // the format's own text still needs: the names are then kept unregistered.
    const bool enumTaken = !enumId.empty() && m_model->GetObjectsDictionary().GetObject(enumId.c_str());
    if (!enumId.empty() && !enumTaken) {
      ok = ReadSubObjectInfoAttributes(names->GetInfoObject(), attributes, Prefixed(prefix, "enum_values")) &&
           ok;
      ok = m_model->AddConnectedString(enumId.c_str(), names, m_required, 1) && ok;
    } else {
      if (enumTaken) {
        Error("'" + enumId + "' : this object identifier already exists, use another identifier.");
        ok = false;
      }
      m_model->AddDisconnectable(names, 1);
    }
    if (!formatId.empty()) {
      using TFormatText =
          DataModel::TCaptureValueWrapper<DataModel::Objects::CParamValueToText, DataModel::IConstStringInfo,
                                          DataModel::Objects::CStringInfo, const char*, const char*>;
      auto* formatText = new TFormatText(
          format, [](DataModel::Objects::CParamValueToText& f) { return f.GetValueFormat(); },
          [](DataModel::Objects::CParamValueToText& f, const char* v) { f.SetValueFormat(v); },
          &format->GetChangedEvents());
      DataModel::Objects::CStringInfo formatInfo(formatId.c_str(), nullptr, format->GetValueFormat());
      ok = ReadSubObjectInfoAttributes(formatInfo, attributes, Prefixed(prefix, "value_format")) && ok;
      formatText->GetInfoObject().CopyFrom(formatInfo);
      ok = m_model->AddString(formatId.c_str(), formatText, m_required, 1) && ok;
    }
  } else if (enumeration) {
    auto* names = new DataModel::Objects::CEnumToText(values ? values : "", static_cast<int>(info.GetMin()));
    names->SetCaseSensitive(IsAffirmed(text("case_sensitive")));
    if (const char* outside = attributes.GetAttribute("out_of_bounds_value"))
      names->SetOutOfBoundsText(outside);
    info.SetValueToText(names, 1);
    fitRange();
  } else {
    auto* format = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormat(*format, attributes, prefix);
    info.SetValueToText(format, 1);
  }
  // A default may be written as one of the enumeration's texts.
  if (values && text("default") && info.GetValueToText()) {
    double value = 0;
    if (info.GetValueToText()->TextToValue(text("default"), &value)) info.SetDefaultValue(value);
  }
  return ok;
}

// ---- Pre-parse handlers ----

bool CSkinModelFactory::PreParseModel(const IConstNamedAttributes& attributes) {
  if (const char* id = attributes.GetAttribute("id")) m_model->SetName(id);
  return true;
}

bool CSkinModelFactory::PreParseObjectFlags(const IConstNamedAttributes& attributes) {
  const bool exposed = IsAffirmed(attributes.GetAttribute("exposed"));
  const char* id = attributes.GetAttribute("id");
  if (!id) return true;
  if (exposed || IsAffirmed(attributes.GetAttribute("persistent"))) m_required->Expose(id);
  if (exposed && m_exposed) m_exposed->Expose(id);
  return true;
}

bool CSkinModelFactory::PreParseLists(const IConstNamedAttributes& attributes, const char* first,
                                      const char* second, bool exposeToo) {
  for (const char* name : {first, second}) {
    if (!name) continue;
    AddIdentifierList(attributes.GetAttribute(name));
    if (exposeToo && m_exposed) AddIdentifierList(attributes.GetAttribute(name), m_exposed);
  }
  return true;
}

void CSkinModelFactory::RegisterLinkPreParse(const char* element, bool multiple, const char* from,
                                             const char* to, const char* what) {
  m_parser->RegisterBeginElementHandler(
      element, [this, multiple, from, to, what](const IConstNamedAttributes& a) {
        const char* source = a.GetAttribute(from);
        const char* target = a.GetAttribute(to);
        if (IsEmptyText(source) || IsEmptyText(target)) {
          const char* missing = IsEmptyText(target) ? to : from;
          Error(std::string(m_parser->GetCurrentElementName()) + ": invalid " + what + ", missing " +
                missing + " attribute.");
          return true;
        }
        if (multiple) {
          AddIdentifierList(source);
          AddIdentifierList(target);
        } else {
          m_required->Expose(source);
          m_required->Expose(target);
        }
        return true;
      });
}

bool CSkinModelFactory::PreParseFormulaParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  bool ok = true;
  if (!IsEmptyText(id)) {
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
    ok = CollectFormulaIdentifiers(id, formula.get());
  }
  return PreParseObjectFlags(attributes) && ok;
}

void CSkinModelFactory::RegisterPreParseHandlers() {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = *m_parser;
  p.RegisterBeginElementHandler("MODEL", this, &CSkinModelFactory::PreParseModel);
  for (const char* link : {"PARAM_LINK", "PARAM_TO_STRING_LINK", "CURVE_LINK", "SURFACE_LINK", "STRING_LINK",
                           "PARAM_ANIMATED_LINK", "PROPERTY_LINK"}) {
    RegisterLinkPreParse(link, false, "from", "to", "link");
  }
  for (const char* link : {"PARAM_MULTI_LINK", "CURVE_MULTI_LINK", "STRING_MULTI_LINK"}) {
    RegisterLinkPreParse(link, true, "from", "to", "link");
  }
  RegisterLinkPreParse("PARAM_CONNECTION", false, "id1", "id2", "connection");
  for (const char* element : {"PARAM", "CURVE", "SURFACE", "STRING", "PROPERTY"}) {
    p.RegisterBeginElementHandler(element, this, &CSkinModelFactory::PreParseObjectFlags);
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
    p.RegisterBeginElementHandler(row.element, [this, names = row.names](A a) {
      for (const char* name : names) RequireAttribute(a, name);
      return PreParseObjectFlags(a);
    });
  }
  p.RegisterBeginElementHandler("FORMULA_PARAM", this, &CSkinModelFactory::PreParseFormulaParam);
  // The formulas are read with the variables the build uses.
  p.RegisterBeginElementHandler("FORMULA_CURVE", [this](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* variable = a.GetAttribute("variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(Math::CreateParametrizedFunction(
          a.GetAttribute("formula"), IsEmptyText(variable) ? "x" : variable));
      ok = CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(a) && ok;
  });
  p.RegisterBeginElementHandler("FORMULA_SURFACE", [this](A a) {
    bool ok = true;
    if (const char* id = a.GetAttribute("id"); !IsEmptyText(id)) {
      const char* x = a.GetAttribute("x_variable");
      const char* y = a.GetAttribute("y_variable");
      std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
          Math::CreateParametrizedBinaryFunction(a.GetAttribute("formula"), IsEmptyText(x) ? "x" : x,
                                                 IsEmptyText(y) ? "y" : y));
      ok = CollectFormulaIdentifiers(id, formula.get());
    }
    return PreParseObjectFlags(a) && ok;
  });
  for (const char* element :
       {"CONST_PROPERTY_SELECTOR", "PERSISTENT_PARAMS", "PERSISTENT_OBJECTS", "REQUIRED_OBJECTS"}) {
    p.RegisterBeginElementHandler(element,
                                  [this](A a) { return PreParseLists(a, "object_ids", "param_ids", false); });
  }
  p.RegisterBeginElementHandler("CONST_STRING_SELECTOR",
                                [this](A a) { return PreParseLists(a, "string_ids", "param_ids", false); });
  p.RegisterBeginElementHandler("EXPOSED_OBJECTS",
                                [this](A a) { return PreParseLists(a, "object_ids", nullptr, true); });
  p.RegisterBeginElementHandler("GROUP", [this](A a) {
    PreParseLists(a, "object_ids", nullptr, false);
    return PreParseObjectFlags(a);
  });
  p.RegisterBeginElementHandler("SCRIPT",
                                [this](A a) { return PreParseLists(a, "requires", nullptr, true); });
  p.RegisterBeginElementHandler("FUNCTION_INVOKE_ACTION", [this](A a) {
    const char* function = a.GetAttribute("function");
    const char* url = a.GetAttribute("arg_url");
    if (!function || std::strcmp(function, "OpenUrl") != 0 || !url) return true;
    const std::size_t n = std::strlen(url);
    const bool quoted = n >= 2 && url[0] == '\'' && url[n - 1] == '\'';
    if (!quoted) m_required->Expose(url);
    return true;
  });
  p.RegisterBeginElementHandler("ACTION_TRIGGER", [this](A a) {
    RequireAttribute(a, "action_id");
    AddIdentifierList(a.GetAttribute("event_id"));
    AddIdentifierList(a.GetAttribute("event_ids"));
    bool ok = true;
    if (const char* condition = a.GetAttribute("condition_formula")) {
      std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
          Math::CreateParametrizedConstant(condition));
      ok = CollectFormulaIdentifiers("ACTION_TRIGGER", formula.get());
    }
    PreParseLists(a, "requires", nullptr, true);
    return ok;
  });
  p.RegisterBeginElementHandler("ACTION", [this](A a) {
    const char* type = a.GetAttribute("type");
    bool ok = true;
    if (type && std::strcmp(type, "Script") == 0) {
      PreParseLists(a, "requires", nullptr, true);
    } else if (CCustomActionType* entry = FindActionType(type)) {
      entry->SetBuildContext(this);
      ok = entry->PrepareCustomAction(a);
      entry->SetBuildContext(nullptr);
    } else {
      Error(std::string(type ? type : "") + ": unkown action type");
      ok = false;
    }
    return PreParseObjectFlags(a) && ok;
  });
  RegisterCollectionHandlers(true);
}

// ---- Builders ----

void CSkinModelFactory::RegisterBuildHandlers() {
  using A = const IConstNamedAttributes&;
  CSkinParser& p = *m_parser;
  p.RegisterBeginElementHandler("MODEL", this, &CSkinModelFactory::StartModel);
  p.RegisterEndElementHandler("MODEL", this, &CSkinModelFactory::LinkAndBuild);
  p.RegisterBeginElementHandler("PARAM", this, &CSkinModelFactory::StartParam);
  p.RegisterBeginElementHandler("FORMULA_PARAM", this, &CSkinModelFactory::StartFormulaParam);
  p.RegisterBeginElementHandler("PARAM_ANIMATOR", this, &CSkinModelFactory::StartParamAnimator);
  p.RegisterBeginElementHandler("PERSISTENT_PARAMS", this, &CSkinModelFactory::StartPersistentParams);
  p.RegisterBeginElementHandler("PERSISTENT_OBJECTS", this, &CSkinModelFactory::StartPersistentParams);
  p.RegisterBeginElementHandler("EXPOSED_OBJECTS", [this](A a) { return StartExposedObjects(a); });
  p.RegisterBeginElementHandler("WORKER_MODEL", this, &CSkinModelFactory::StartWorkerModel);
  RegisterCollectionHandlers(false);
  RegisterScriptBuilders(*this);
  RegisterCurveBuilders(*this);
  RegisterStringBuilders(*this);
  RegisterLinkBuilders(*this);
  RegisterActionBuilders(*this);
  RegisterGroupBuilders(*this);
}

bool CSkinModelFactory::StartModel(const IConstNamedAttributes& attributes) {
  m_prototypeBuild = false;
  m_model->Enable(false);
  const int refresh = IntOr(attributes.GetAttribute("refresh_time_ms"), -1);
  IAppObjectsDictionary& objects = m_model->GetObjectsDictionary();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  for (names->First(); !names->IsDone(); names->Next()) {
    Runtime::IDynamicObject* object = objects.GetObject(names->Current());
    auto* time =
        object
            ? static_cast<Core::IRefreshTime*>(object->GetInterface(Runtime::CDynamicObject::RefreshTimeId))
            : nullptr;
    if (!time) continue;
    const int own =
        IntOr(attributes.GetAttribute((std::string(names->Current()) + "_refresh_time").c_str()), -1);
    if (own != -1) {
      time->SetRefreshTime(own);
    } else if (refresh != -1) {
      time->SetRefreshTime(refresh);
    }
  }
  if (const char* id = attributes.GetAttribute("id")) m_model->SetName(id);
  AddModelBuiltIns();
  return true;
}

bool CSkinModelFactory::StartParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    Error("Cannot create parameter, id field is empty.");
    return false;
  }
  if (!IsRequired(id)) return true;
  auto* param = new DataModel::Objects::CCaptureParam();
  // A taken identifier is refused before the description registers value texts that
  // would point at the refused parameter.
  if (m_model->GetObjectsDictionary().GetObject(id))
    return m_model->AddEditableParam(id, param, m_required, 1);
  const char* clip = attributes.GetAttribute("clip_value");
  param->SetValueClipping(!(clip && std::strcmp(clip, "false") == 0));
  const bool described = ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  param->SetValue(param->GetInfo().GetDefaultValue());
  if (!m_model->AddEditableParam(id, param, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  AttachValueChangedScript(*this, *param, id, attributes);
  return described;
}

bool CSkinModelFactory::StartFormulaParam(const IConstNamedAttributes& attributes) {
  const char* id = attributes.GetAttribute("id");
  if (IsEmptyText(id)) {
    Error("Cannot create param, id field is empty.");
    return false;
  }
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      Math::CreateParametrizedConstant(attributes.GetAttribute("formula")));
  if (!formula) {
    Error("Cannot create param, invalid formula.");
    return false;
  }
  if (!IsRequired(id)) return true;
  auto* param = new CFormulaParam(formula.release());
  // As for an editable parameter: refused before its value texts point at it.
  if (m_model->GetObjectsDictionary().GetObject(id))
    return m_model->AddConnectedConstParam(id, param, m_required, 1);
  const bool described = ReadParamDescription(param->GetInfoObject(), attributes, nullptr);
  // On the disconnect list, so that its bindings go before any source is destroyed.
  if (!m_model->AddConnectedConstParam(id, param, m_required, 1)) return false;
  ApplyPersistenceFlags(id, attributes);
  QueueFormulaConnections(*this, param);
  return described;
}

bool CSkinModelFactory::StartPersistentParams(const IConstNamedAttributes& attributes) {
  const char* ids = attributes.GetAttribute("param_ids");
  if (!ids) ids = attributes.GetAttribute("object_ids");
  AddIdentifierList(ids, &m_persistent);
  return true;
}

bool CSkinModelFactory::StartExposedObjects(const IConstNamedAttributes& attributes) {
  if (!m_preParsed && m_exposed) AddIdentifierList(attributes.GetAttribute("object_ids"), m_exposed);
  return true;
}

}  // namespace Wexel::AppEngine
