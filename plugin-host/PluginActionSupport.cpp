#include "plugin-host/PluginActionSupport.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datamodel/Action.h"
#include "datamodel/NamedObjectsFactory.h"

namespace Wexel::Audio::PluginHost {

namespace {

// A leading decimal integer (white space and a sign allowed); false when no digit is there.
bool ReadLeadingInt(const char* text, std::int32_t& value) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+' || *p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  value = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

}  // namespace

std::string IdAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) {
  const char* text = attributes.GetAttribute(name);
  return text ? text : "";
}

bool FlagAttribute(const Containers::IConstNamedAttributes& attributes, const char* name) {
  const char* text = attributes.GetAttribute(name);
  return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

std::int32_t LenientIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                 std::int32_t fallback) {
  const char* text = attributes.GetAttribute(name);
  if (!text) return fallback;
  if (std::strcmp(text, "true") == 0) return 1;
  if (std::strcmp(text, "false") == 0) return 0;
  std::int32_t value = fallback;
  return ReadLeadingInt(text, value) ? value : fallback;
}

std::int32_t SlotNumberFromPropertyId(const std::string& propertyId) {
  static constexpr char prefix[] = "dsp.input_property";
  std::string rest;
  for (std::size_t from = 0; from < propertyId.size();) {
    const std::size_t at = propertyId.find(prefix, from);
    rest.append(propertyId, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    from = at + sizeof(prefix) - 1;
  }
  std::int32_t value = -1;
  return ReadLeadingInt(rest.c_str(), value) ? value : -1;
}

std::int64_t RoundIndex(double value) { return static_cast<std::int64_t>(std::round(value)); }

std::int32_t TruncatedParamValue(const DataModel::IConstCaptureParam* param, std::int32_t fallback) {
  return param ? static_cast<std::int32_t>(param->GetValue()) : fallback;
}

void* LookUpObject(AppEngine::IAppModelConnect& connect, const std::string& id, Core::IMessageLog* log,
                   const char* interfaceId) {
  Runtime::IDynamicObject* object = connect.GetObject(id.c_str());
  if (!object) {
    if (log) log->Log(Core::kMessageError, (id + ": Unknown identifier (object does not exist).").c_str(), 0);
    return nullptr;
  }
  void* found = object->GetInterface(interfaceId);
  if (!found && log)
    log->Log(Core::kMessageError, (id + ": Unknown object identifier (wrong object type).").c_str(), 0);
  return found;
}

DataModel::Objects::IConstAction* LookUpAction(AppEngine::IAppModelConnect& connect, const std::string& id,
                                               Core::IMessageLog* log) {
  return static_cast<DataModel::Objects::IConstAction*>(
      LookUpObject(connect, id, log, DataModel::Objects::IConstAction::InterfaceId));
}

const IAudioPluginPropertyValue* PluginValueOf(const DataModel::IConstCaptureCustomProperty* property) {
  if (!property) return nullptr;
  return static_cast<const IAudioPluginPropertyValue*>(
      property->GetValue().GetConstInterface(IAudioPluginPropertyValue::InterfaceId));
}

PluginHolder* PluginHolderOf(const DataModel::IConstCaptureCustomProperty* property) {
  const IAudioPluginPropertyValue* value = PluginValueOf(property);
  return value ? value->GetPlugin() : nullptr;
}

Plugin::IAudioPlugin* LoadedPluginOf(const DataModel::IConstCaptureCustomProperty* property) {
  PluginHolder* holder = PluginHolderOf(property);
  return holder ? holder->GetValue() : nullptr;
}

bool MetadataFlag(const DataModel::IConstObjectInfo& info, const char* name) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
  if (!metadata) return false;
  const char* id = Runtime::TInterfaceIdentifier<DataModel::IConstCaptureParam>::Get();
  auto* flag = static_cast<DataModel::IConstCaptureParam*>(metadata->CreateObject(name, id, nullptr));
  if (!flag) return false;
  const bool set = flag->GetValue() != 0.0;
  metadata->DestroyObject(flag, id);
  return set;
}

void SetInGesture(DataModel::ICaptureParam& param, double value) {
  param.BeginCapture();
  param.SetValue(value);
  param.EndCapture();
}

void SetInGesture(DataModel::ICaptureString& string, const char* text) {
  string.BeginCapture();
  string.SetValue(text);
  string.EndCapture();
}

}  // namespace Wexel::Audio::PluginHost
