/*
 * Saves and restores the plug-in's parameter and string lists as a count plus one indexed key per
 * element, asking the persistency policy about each element through its metadata. The value
 * readers walk the live list and use the stored count only as a sign that the list was saved.
 * Parameters are gathered first and applied together, while strings are set one by one. Output
 * parameters go through the metadata calls alone.
 */
#include "plugin/ValueCollectionSerializers.h"

#include <cmath>
#include <vector>

#include "core/DebugOutput.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/DataModelPersistencyPolicy.h"

namespace Wexel::Audio::Plugin {

namespace Detail {

// Succeeds even without a "type": the absence shows as a null Get(), and m_present is set anew on
// each read, so a reader used twice does not keep its earlier answer.
bool CStoredTypeReader::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  char* type = nullptr;
  m_present = stream.ReadString("type", type);
  if (m_present) m_type = type;
  delete[] type;
  return true;
}

void ReportRefusedType(const char* key, const char* type) {
  const std::string line = std::string("State: \"") + key + "\" names the class " + type +
                           ", which is not allowed there; the value is not read";
  System::OutputDebugLine(line.c_str());
}

// The number itself is dropped. Since callers size by the live list, a stored count of 5 against 3
// parameters still reads just p0 to p2.
bool CountPresent(const Serialization::IReadDataStream& stream) {
  std::int32_t count = 0;
  return stream.ReadInt("count", count);
}

}  // namespace Detail

bool CInputParamsSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const int n = m_params.GetCount();
  // An empty list leaves no key at all, which is why the reader accepts an empty list before it
  // looks for "count".
  if (n < 1) return true;
  bool ok = stream.WriteInt("count", n);
  for (int i = 0; i < n; ++i) {
    const DataModel::ICaptureParam& param = m_params.GetAt(i);
    const std::string key = ElementKey("p", i);
    if (!DataModel::WriteObjectMetadata(stream, key.c_str(), &param.GetInfo(),
                                        &DataModel::CDataModelPersistencyPolicy::Default()))
      continue;
    // The write stands left of && so that one failed value does not keep the later ones from being
    // written.
    ok = stream.WriteDouble(key.c_str(), param.GetValue()) && ok;
  }
  return ok;
}

// Read whole first, each value clamped to its parameter's range, then applied at once:
// a value that does not read leaves every parameter as it was.
bool CInputParamsSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const int n = m_params.GetCount();
  if (n < 1) return true;
  const bool current = stream.GetStreamFlag();
  const bool countPresent = Detail::CountPresent(stream);
  std::vector<double> values(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const DataModel::ICaptureParam& param = m_params.GetAt(i);
    const DataModel::IConstParamInfo& info = param.GetInfo();
    const std::string key = ElementKey("p", i);
    double& value = values[std::size_t(i)];
    // Starting from the live value means that a parameter the policy skips, or one missing from a
    // current-format stream, is set back to what it had.
    value = param.GetValue();
    if (!DataModel::ReadObjectMetadata(stream, key.c_str(), &info,
                                       &DataModel::CDataModelPersistencyPolicy::Default()))
      continue;
    double read = 0.0;
    if (stream.ReadDouble(key.c_str(), read)) {
      // Nothing has been applied at this point: with p0 stored as 0.3 and p1 as infinity, p0 keeps
      // its old value too.
      if (!std::isfinite(read)) return false;
      value = DataModel::Objects::ClampParamValue(read, info.GetMin(), info.GetMax());
    } else if (char* text = nullptr; stream.ReadString(key.c_str(), text)) {
      // Text under a number's key is not treated as a missing value: it refuses the whole list
      // instead of giving the default.
      delete[] text;
      return false;
    } else if (!current) {
      value = info.GetDefaultValue();
    }
  }
  for (int i = 0; i < n; ++i) m_params.GetAt(i).SetValue(values[std::size_t(i)]);
  // A stream that is not current-format and lacks "count" reports failure here, although the
  // values above are already set.
  return countPresent || current;
}

bool CInputStringsSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const int n = m_strings.GetCount();
  if (n < 1) return true;
  bool ok = stream.WriteInt("count", n);
  for (int i = 0; i < n; ++i) {
    const auto& element = m_strings.GetAt(i);
    const std::string key = ElementKey("s", i);
    if (!DataModel::WriteObjectMetadata(stream, key.c_str(), &element.GetInfo(),
                                        &DataModel::CDataModelPersistencyPolicy::Default()))
      continue;
    // The created text belongs to this loop and is freed after the write; a null one is stored as
    // an empty string.
    char* text = element.CreateValue();
    ok = stream.WriteString(key.c_str(), text ? text : "") && ok;
    delete[] text;
  }
  return ok;
}

bool CInputStringsSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  const int n = m_strings.GetCount();
  if (n < 1) return true;
  const bool current = stream.GetStreamFlag();
  const bool countPresent = Detail::CountPresent(stream);
  for (int i = 0; i < n; ++i) {
    auto& element = m_strings.GetAt(i);
    const std::string key = ElementKey("s", i);
    if (!DataModel::ReadObjectMetadata(stream, key.c_str(), &element.GetInfo(),
                                       &DataModel::CDataModelPersistencyPolicy::Default()))
      continue;
    char* text = nullptr;
    if (stream.ReadString(key.c_str(), text)) {
      // Strings are applied as they are read, with no gathering pass, so earlier elements are
      // already changed when later ones are reached.
      element.SetValue(text);
      delete[] text;
    } else if (!current) {
      element.SetValue(element.GetInfo().GetDefaultValue());
    }
  }
  return countPresent || current;
}

bool COutputParamsMetadataSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // Results of the metadata calls are ignored: a refused element neither stops the loop nor fails
  // the state.
  for (int i = 0; i < m_infos.GetCount(); ++i)
    DataModel::WriteObjectMetadata(stream, ElementKey("p", i).c_str(), &m_infos.GetAt(i),
                                   &DataModel::CDataModelPersistencyPolicy::Default());
  return true;
}

bool COutputParamsMetadataSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  for (int i = 0; i < m_infos.GetCount(); ++i)
    DataModel::ReadObjectMetadata(stream, ElementKey("p", i).c_str(), &m_infos.GetAt(i),
                                  &DataModel::CDataModelPersistencyPolicy::Default());
  return true;
}

}  // namespace Wexel::Audio::Plugin
