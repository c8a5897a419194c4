#include "appengine/model/ModelAttributeReaders.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/SkinModelFactory.h"
#include "datamodel/CaptureValueWrapper.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/ParamTextEnumValueBuilderString.h"
#include "datamodel/SharedMetadata.h"

namespace Wexel::AppEngine::ModelAttributes {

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

bool ReadObjectInfo(CSkinModelFactory& f, DataModel::IObjectInfo& info,
                    const IConstNamedAttributes& attributes, const char* prefix) {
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
      f.ReportError("missing " + attribute + " attribute");
      ok = false;
      continue;
    }
    if (!Runtime::CanCreateObject(classId, DataModel::Objects::IDynamicPropertyValueLoader::InterfaceId)) {
      f.ReportError(std::string(classId) + ": invalid file loader type");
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

bool ReadValueFormat(CSkinModelFactory& f, DataModel::Objects::CParamValueToText& format,
                     const IConstNamedAttributes& attributes, const char* prefix) {
  auto text = [&](const char* name) { return attributes.GetAttribute(Prefixed(prefix, name).c_str()); };
  if (const char* valueFormat = text("value_format")) {
    if (DataModel::Objects::CParamValueToText::IsValidValueFormat(valueFormat)) {
      format.SetValueFormat(valueFormat);
    } else {
      f.ReportWarning(std::string(f.GetParser().GetCurrentElementName()) + ", '" + valueFormat +
                      "' : Invalid value format. Using default.");
    }
  }
  format.SetValueSuffix(IsAffirmed(text("value_suffix")));
  format.SetDropTrailingZeros(IsAffirmed(text("drop_trailing_zeros")));
  format.SetSignificantDigits(IntOr(text("significant_digits"), -1));
  format.SetAddSpaceAfterValue(IsAffirmed(text("add_space_after_value")));
  return true;
}

bool ReadTextFormat(CSkinModelFactory& f, DataModel::Objects::CParamDataToText& converter,
                    const IConstNamedAttributes& attributes, const char* prefix) {
  if (const char* content = attributes.GetAttribute(Prefixed(prefix, "content").c_str()))
    converter.SetTextFormat(content);
  return ReadValueFormat(f, converter.m_valueToText, attributes, prefix);
}

bool ReadStringDescription(CSkinModelFactory& f, DataModel::Objects::CStringInfo& info,
                           const IConstNamedAttributes& attributes, const char* prefix) {
  const bool ok = ReadObjectInfo(f, info, attributes, prefix);
  if (const char* text = attributes.GetAttribute("default")) info.SetDefaultValue(text);
  return ok;
}

bool ReadParamDescription(CSkinModelFactory& f, DataModel::Objects::CParamInfo& info,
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
  bool ok = ReadObjectInfo(f, info, attributes, prefix);
  const char* type = text("type");
  const char* values = text("enum_values");
  const bool enumeration = type && std::strcmp(type, "enumeration") == 0;
  auto fitRange = [&] {
    const int count = CountSeparators(values);
    if (hasMax && info.GetMax() - info.GetMin() != count) {
      f.ReportWarning(
          "the number of values in the enumeration list is different from specified min/max range");
    }
    info.SetMax(info.GetMin() + count);
  };
  // Value texts that can change at run time, when the skin refers to them.
  const char* id = attributes.GetAttribute("id");
  auto required = [&](const char* name) {
    const std::string sub = IsEmptyText(id) ? std::string() : std::string(id) + "." + Prefixed(prefix, name);
    return !sub.empty() && f.IsRequired(sub.c_str()) ? sub : std::string();
  };
  const std::string enumId = required("enum_values");
  const std::string formatId = required("value_format");
  const std::string minId = required("min");
  if (!enumId.empty() || !formatId.empty() || !minId.empty()) {
    auto* format = new DataModel::Objects::CParamValueToText("%.1f", false, "{value}");
    ReadValueFormat(f, *format, attributes, prefix);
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
    const bool enumTaken =
        !enumId.empty() && f.GetSkinModel()->GetObjectsDictionary().GetObject(enumId.c_str());
    if (!enumId.empty() && !enumTaken) {
      ok = ReadSubObjectInfo(f, names->GetInfoObject(), attributes, Prefixed(prefix, "enum_values")) && ok;
      ok = f.GetSkinModel()->AddConnectedString(enumId.c_str(), names, &f.GetRequiredObjects(), 1) && ok;
    } else {
      if (enumTaken) {
        f.ReportError("'" + enumId + "' : this object identifier already exists, use another identifier.");
        ok = false;
      }
      f.GetSkinModel()->AddDisconnectable(names, 1);
    }
    if (!formatId.empty()) {
      using TFormatText =
          DataModel::TCaptureValueWrapper<DataModel::Objects::CParamValueToText, DataModel::IConstStringInfo,
                                          DataModel::Objects::CStringInfo, const char*, const char*>;
      auto* formatText = new TFormatText(
          format, [](DataModel::Objects::CParamValueToText& converter) { return converter.GetValueFormat(); },
          [](DataModel::Objects::CParamValueToText& converter, const char* v) {
            converter.SetValueFormat(v);
          },
          &format->GetChangedEvents());
      DataModel::Objects::CStringInfo formatInfo(formatId.c_str(), nullptr, format->GetValueFormat());
      ok = ReadSubObjectInfo(f, formatInfo, attributes, Prefixed(prefix, "value_format")) && ok;
      formatText->GetInfoObject().CopyFrom(formatInfo);
      ok = f.GetSkinModel()->AddString(formatId.c_str(), formatText, &f.GetRequiredObjects(), 1) && ok;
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
    ReadValueFormat(f, *format, attributes, prefix);
    info.SetValueToText(format, 1);
  }
  // A default may be written as one of the enumeration's texts.
  if (values && text("default") && info.GetValueToText()) {
    double value = 0;
    if (info.GetValueToText()->TextToValue(text("default"), &value)) info.SetDefaultValue(value);
  }
  return ok;
}

bool ReadSubObjectInfo(CSkinModelFactory& f, DataModel::IObjectInfo& info,
                       const IConstNamedAttributes& attributes, const std::string& name) {
  return ReadObjectInfo(f, info, attributes, (name + ".").c_str());
}

bool ReadSubObjectRange(CSkinModelFactory& f, DataModel::Objects::CParamInfo& info,
                        const IConstNamedAttributes& attributes, const std::string& name) {
  const bool ok = ReadSubObjectInfo(f, info, attributes, name);
  info.SetMax(RealOr(attributes.GetAttribute((name + ".max").c_str()), info.GetMax()));
  info.SetMin(RealOr(attributes.GetAttribute((name + ".min").c_str()), info.GetMin()));
  info.SetDefaultValue(RealOr(attributes.GetAttribute((name + ".default").c_str()), info.GetDefaultValue()));
  return ok;
}

}  // namespace Wexel::AppEngine::ModelAttributes
