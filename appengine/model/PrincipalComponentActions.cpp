/*
 * Analyses sets of parameter values by principal components and moves between those sets and a
 * two-dimensional map. The analyse action reads files into samples, computes the analysis and
 * stores it in a custom property, which the other two actions read. The project action turns the
 * current parameters into an x and y on the map; the synthesize action turns x and y back into
 * parameter values. Samples, projections and synthesized values are all parameter positions, so
 * values are converted through each parameter's mapper on the way in and out. The factories at the
 * end turn attributes into settings, OnLink resolves their identifiers, and Run relies on the
 * result.
 */
#include "appengine/model/PrincipalComponentActions.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "core/DirectoryWalker.h"
#include "core/NumberText.h"
#include "core/ObjectFactory.h"
#include "core/Path.h"
#include "core/TextFunctions.h"

namespace Wexel::AppEngine::ModelActions {

using Containers::IConstNamedAttributes;
using Core::Path::CPathString;
using DataModel::ICaptureParam;
using DataModel::IConstCaptureParam;

namespace {

std::string Normalized(const char* text) {
  CPathString path(text ? text : "");
  Core::Path::Normalize(path);
  return path.CStr();
}

// Takes ownership of an array allocated with new[] and frees it after copying; null becomes empty
// text.
std::string Adopt(char* text) {
  std::unique_ptr<char[]> owned(text);
  return owned ? owned.get() : "";
}

// A parameter without a mapper uses its value as the position unchanged; ToValue mirrors this.
double ToPosition(const DataModel::IConstParamInfo& info, double value) {
  const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
  return mapper ? mapper->ValueToPosition(value) : value;
}
double ToValue(const DataModel::IConstParamInfo& info, double position) {
  const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper();
  return mapper ? mapper->PositionToValue(position) : position;
}

// Limited to 0..1; NaN becomes nanValue.
double Unit(double value, double nanValue) {
  // NaN has to be caught first: both comparisons below are false for it, so it would pass through
  // unlimited.
  if (std::isnan(value)) return nanValue;
  return value < 0 ? 0 : (value > 1 ? 1 : value);
}

// Gives null when there is no property or when it holds a value of another kind, so callers need
// just one test.
const CPCADataPropertyValue* AnalysisOf(const DataModel::IConstCaptureCustomProperty* property) {
  if (!property) return nullptr;
  return static_cast<const CPCADataPropertyValue*>(
      property->GetValue().GetConstInterface(CPCADataPropertyValue::ClassId));
}

// Gives null both for a member the item lacks and for one of another type, so a collection may
// leave out members it does not need.
template <class TObject>
TObject* Member(DataModel::ICollectionItem& item, const char* name) {
  Runtime::IDynamicObject* object = item.GetObject(name);
  return object ? static_cast<TObject*>(object->GetInterface(Runtime::TInterfaceIdentifier<TObject>::Get()))
                : nullptr;
}

}  // namespace

// ---- The analysis value

CPCADataPropertyValue::CPCADataPropertyValue(const CPCADataPropertyValue& other)
    : m_model(other.m_model), m_map(m_model) {
  // The map is built on this copy's own model instead of being copied, so it has to be computed
  // again. A model not yet analysed leaves it unbuilt.
  if (m_model.IsAnalysed()) m_map.Build();
}

// AnalysisOf and Equals cast the untyped result straight back to this class, so exactly this
// pointer must be returned.
const void* CPCADataPropertyValue::GetConstInterface(const char* id) const {
  return id && std::strcmp(id, ClassId) == 0 ? this : nullptr;
}

// The map is derived from the model, so the model has to be updated first.
void CPCADataPropertyValue::Recompute() {
  m_model.Update();
  m_map.Build();
}

bool CPCADataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const Eigen::MatrixXd& samples = m_model.GetSamples();
  const std::int64_t columns = m_model.GetVariablesCount();
  const std::int64_t rows = samples.rows();
  // Each write stands before "&& ok", so a failure is remembered but the later fields are still
  // written.
  bool ok = stream.WriteInt64("variables_count", columns);
  ok = stream.WriteInt64("values_count", rows) && ok;
  // Eigen keeps the samples column by column, as the stored form does.
  const std::uint64_t bytes = static_cast<std::uint64_t>(rows * columns) * sizeof(double);
  // For three samples of two variables this is 48 bytes: the three values of the first variable,
  // then the three of the second.
  return stream.WriteData("binary_data", reinterpret_cast<const std::uint8_t*>(samples.data()), bytes) && ok;
}

bool CPCADataPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // The counts start from the current shape and must be taken before Clear wipes it.
  std::int64_t columns = m_model.GetVariablesCount();
  std::int64_t rows = m_model.GetSamples().rows();
  stream.ReadInt64("variables_count", columns);
  stream.ReadInt64("values_count", rows);
  m_model.Clear();
  bool ok = true;
  // Dividing the limit avoids the overflow that rows * columns could cause; with 4 columns, rows
  // may reach kMaxStoredValues / 4. Testing columns > 0 first keeps the division from dividing by
  // zero.
  if (columns < 0 || rows < 0 || (columns > 0 && rows > kMaxStoredValues / columns)) {
    ok = false;
  } else if (columns > 0 && rows > 0) {
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    const bool read = stream.ReadData("binary_data", data, size);
    // Owned before the checks, so the buffer is freed on the failing path too.
    std::unique_ptr<std::uint8_t[]> owned(data);
    // The size must match exactly, as the copy below computes its offsets from the two counts
    // alone.
    if (!read || size != static_cast<std::uint64_t>(rows * columns) * sizeof(double)) {
      ok = false;
    } else {
      m_model.SetVariablesCount(static_cast<std::int32_t>(columns));
      std::vector<double> sample(static_cast<std::size_t>(columns));
      for (std::int64_t r = 0; r < rows; ++r) {
        // Gathers one sample from the column-wise data. With 3 rows, sample 1 of variable 1 is
        // double 1 * 3 + 1 = 4, at byte 32. The bytes are copied with memcpy because a byte buffer
        // need not be aligned for double.
        for (std::int64_t c = 0; c < columns; ++c)
          std::memcpy(&sample[static_cast<std::size_t>(c)], data + (c * rows + r) * sizeof(double),
                      sizeof(double));
        m_model.AddSample(sample.data(), static_cast<std::int32_t>(columns));
      }
    }
  }
  // A failure leaves an empty analysis, never a partial one. Zero rows or columns also end up
  // empty but count as success. The results are recomputed in each case, since only the samples
  // are stored.
  if (!ok) m_model.Clear();
  Recompute();
  return ok;
}

bool CPCADataPropertyValue::Equals(const IDynamicPropertyValue& other) const {
  const auto* analysis = static_cast<const CPCADataPropertyValue*>(other.GetConstInterface(ClassId));
  if (!analysis) return false;
  const Eigen::MatrixXd& a = m_model.GetSamples();
  const Eigen::MatrixXd& b = analysis->m_model.GetSamples();
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  // Compares just the samples, as the analysis follows from them. Entries neither less nor greater
  // count as equal, so two NaN entries match, which a != test would deny.
  for (Eigen::Index i = 0; i < a.size(); ++i) {
    if (a.data()[i] < b.data()[i] || a.data()[i] > b.data()[i]) return false;
  }
  return true;
}

// ---- PCAnalyze

bool CPCAnalyzeAction::OnLink(IAppModelConnect& connect) {
  Core::IMessageLog* log = GetMessageLog();
  const CPCSettings& s = m_settings;
  m_property = LookUp<DataModel::ICaptureCustomProperty>(connect, s.propertyId, log, "property");
  // Optional objects are looked up only when an identifier was given; the property is the one
  // object that linking requires.
  if (!s.resultsStringId.empty())
    m_resultsString = LookUp<DataModel::ICaptureString>(connect, s.resultsStringId, log, "string");
  if (!s.wildcardsStringId.empty())
    m_wildcardsString =
        LookUp<const DataModel::IConstCaptureString>(connect, s.wildcardsStringId, log, "string");
  if (!s.accuracyParamId.empty())
    m_accuracy = LookUp<ICaptureParam>(connect, s.accuracyParamId, log, "param");
  if (!s.currentFilePathStringId.empty())
    m_currentFile = LookUp<DataModel::ICaptureString>(connect, s.currentFilePathStringId, log, "string");
  m_params.clear();
  // An identifier that does not resolve still takes its place as null, because entry i of
  // "param_paths" belongs to parameter i.
  for (const std::string& id : SplitList(s.paramIds.c_str(), false))
    m_params.push_back(LookUp<const IConstCaptureParam>(connect, id, log, "parameter"));
  if (!s.ioFilesCollectionId.empty()) {
    m_filesCollection = LookUp<DataModel::ICollection>(connect, s.ioFilesCollectionId, log, "collection");
    // Without the collection its member is asked for by name and the result is dropped; for the
    // identifier "files" that is "files[].path".
    if (!m_filesCollection) connect.GetObject((s.ioFilesCollectionId + "[].path").c_str());
  }
  if (!s.resultsCollectionId.empty()) {
    m_resultsCollection = LookUp<DataModel::ICollection>(connect, s.resultsCollectionId, log, "collection");
    if (!m_resultsCollection) {
      for (const char* member : {"[].name", "[].x", "[].y"})
        connect.GetObject((s.resultsCollectionId + member).c_str());
    }
  }
  return m_property != nullptr;
}

void CPCAnalyzeAction::OnUnlink() {
  m_property = nullptr;
  m_resultsString = nullptr;
  m_wildcardsString = nullptr;
  m_accuracy = nullptr;
  m_currentFile = nullptr;
  m_resultsCollection = nullptr;
  m_filesCollection = nullptr;
}

void CPCAnalyzeAction::Run() {
  if (!m_property) return;
  // The working value is reused between runs, so old samples go first. The variable count must be
  // set before reading, because ReadValues accepts only files that give exactly that many values.
  m_working.GetModel().Clear();
  m_working.GetModel().SetVariablesCount(static_cast<std::int32_t>(m_params.size()));
  for (auto* list : {&m_names, &m_relativePaths, &m_fullPaths}) {
    list->clear();
    list->reserve(30);
  }
  // A linked wildcards string replaces the attribute's wildcards, and is read again at every run.
  if (m_wildcardsString) m_settings.wildcards = Normalized(m_wildcardsString->GetValue());
  // A linked files collection takes the place of the folder scan.
  if (m_filesCollection) {
    for (int i = 0; i < m_filesCollection->GetCount(); ++i) {
      DataModel::ICollectionItem* item = m_filesCollection->GetItem(i);
      auto* path = item ? Member<DataModel::IConstCaptureString>(*item, "path") : nullptr;
      if (path && path->GetValue()) ReadFile("", Normalized(path->GetValue()));
    }
  } else {
    for (int i = 0; i < m_settings.roots.GetCount(); ++i) {
      // Each root gets its own set, so a folder reachable from two roots is read once for each.
      CFolderIds entered;
      Scan(m_settings.roots.GetAt(i), "", 0, entered);
    }
  }
  // Recomputed before the property is set, so that what reads the property finds a finished
  // analysis. PublishResults still needs the name and path lists, which are cleared last.
  m_working.Recompute();
  m_property->SetValue(m_working);
  PublishResults();
  for (auto* list : {&m_names, &m_relativePaths, &m_fullPaths}) list->clear();
}

void CPCAnalyzeAction::PublishResults() {
  const Math::CPrincipalComponents& model = m_working.GetModel();
  // The explained variance is taken as a position and converted to the parameter's own range.
  if (m_accuracy) WriteCaptured(*m_accuracy, ToValue(m_accuracy->GetInfo(), model.GetExplainedVariance(2)));
  Eigen::MatrixXd projection;
  // The projection is computed only when a result object will take it; otherwise it stays empty
  // and mapped is false.
  if (m_resultsString || m_resultsCollection) model.GetNormalizedProjection(projection);
  const bool mapped = projection.cols() > 1;
  // The map's x is the last column and y the one before it: with 5 columns, 4 and 3. These lambdas
  // may run only when mapped is true, since fewer than two columns would give a negative index.
  auto x = [&](Eigen::Index i) { return projection(i, projection.cols() - 1); };
  auto y = [&](Eigen::Index i) { return projection(i, projection.cols() - 2); };
  auto name = [&](Eigen::Index i) {
    // Row i belongs to name i because ReadFile adds a sample and its name together.
    return std::size_t(i) < m_names.size() ? m_names[std::size_t(i)] : std::string();
  };
  if (m_resultsString) {
    std::string text;
    text.reserve(static_cast<std::size_t>(projection.rows()) * 50);
    char number[64];
    for (Eigen::Index i = 0; mapped && i < projection.rows(); ++i) {
      // One line per sample in the form name;x;y. Without a map the text stays empty and is still
      // written, which clears the results of an earlier run.
      text += name(i) + ";";
      Core::FormatDouble(x(i), number, sizeof number, 20, true);
      text += std::string(number) + ";";
      Core::FormatDouble(y(i), number, sizeof number, 20, true);
      text += std::string(number) + "\n";
    }
    WriteCaptured(*m_resultsString, text.c_str());
  }
  if (m_resultsCollection) {
    m_resultsCollection->SetCount(mapped ? static_cast<std::int32_t>(projection.rows()) : 0);
    for (Eigen::Index i = 0; mapped && i < projection.rows(); ++i) {
      DataModel::ICollectionItem* item = m_resultsCollection->GetItem(static_cast<int>(i));
      if (!item) continue;
      if (auto* text = Member<DataModel::ICaptureString>(*item, "name"))
        WriteCaptured(*text, name(i).c_str());
      if (auto* px = Member<ICaptureParam>(*item, "x")) WriteCaptured(*px, x(i));
      if (auto* py = Member<ICaptureParam>(*item, "y")) WriteCaptured(*py, y(i));
    }
  }
  if (m_currentFile) {
    // The string takes each file's full path in turn within a single edit and ends on the last
    // one.
    m_currentFile->BeginCapture();
    for (const std::string& path : m_fullPaths) m_currentFile->SetValue(path.c_str());
    m_currentFile->EndCapture();
  }
  // The counts differ when some entries were not accepted. With 5 entries and one unreadable file
  // the collection shrinks to 4, and all paths are rewritten so that entry i again belongs to
  // sample i.
  if (m_filesCollection && m_filesCollection->GetCount() != static_cast<int>(m_relativePaths.size())) {
    m_filesCollection->SetCount(static_cast<std::int32_t>(m_relativePaths.size()));
    for (std::size_t i = 0; i < m_relativePaths.size(); ++i) {
      DataModel::ICollectionItem* item = m_filesCollection->GetItem(static_cast<int>(i));
      if (auto* path = item ? Member<DataModel::ICaptureString>(*item, "path") : nullptr)
        WriteCaptured(*path, m_relativePaths[i].c_str());
    }
  }
}

void CPCAnalyzeAction::Scan(const std::string& root, const std::string& relative, int depth,
                            CFolderIds& entered) {
  const std::string folder = Core::Path::JoinedPath(root, relative);
  struct stat info {};
  // The device and inode pair identifies a folder whatever path led to it. A link back to a parent
  // folder finds its pair already entered and ends there, so link cycles cannot recurse forever;
  // the depth limit bounds the rest.
  if (depth > kMaxDepth || ::stat(folder.c_str(), &info) != 0 ||
      !entered.insert({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}).second)
    return;
  System::CDirectoryWalker walker(folder.c_str());
  for (walker.First(); !walker.IsDone(); walker.Next()) {
    const std::string name = walker.Current();
    if (walker.IsFolder()) {
      // The entries "." and ".." would lead back to this folder and its parent.
      if (name != "." && name != "..") Scan(root, Core::Path::JoinedPath(relative, name), depth + 1, entered);
      continue;
    }
    // The path stays relative to the root, so wildcards are matched against the subfolders as well
    // as the file name.
    ReadFile(root, Normalized(Core::Path::JoinedPath(relative, name).c_str()));
  }
}

void CPCAnalyzeAction::ReadFile(const std::string& root, std::string path) {
  const std::vector<std::string> patterns = SplitList(m_settings.wildcards.c_str(), false);
  // Without patterns every file is admitted; otherwise one matching pattern is enough.
  if (!patterns.empty()) {
    bool matched = false;
    for (const std::string& pattern : patterns)
      matched = matched || Core::WildcardMatch(path.c_str(), pattern.c_str(), false);
    if (!matched) return;
  }
  if (m_settings.paramPaths.empty()) return;
  std::string full = path;
  // Files collection entries arrive with an empty root and are resolved against the configured
  // roots; scanned files already know theirs.
  if (!root.empty()) {
    full = Core::Path::JoinedPath(root, path);
  } else {
    m_settings.roots.ResolveRelativePath(full, true, -1);
  }
  std::vector<double> values;
  // A file that fails to read returns before anything is added, which keeps the samples, names and
  // relative paths at the same length and in the same order.
  if (!ReadValues(full.c_str(), values)) return;
  m_working.GetModel().AddSample(values.data(), static_cast<std::int32_t>(values.size()));
  m_names.push_back(Adopt(Core::Path::GetFileNameWithoutExtension(path.c_str())));
  if (m_currentFile) m_fullPaths.push_back(full);
  m_relativePaths.push_back(path);
}

// One value per entry of "param_paths", read from the file's elements below its root
// (whose own name is not part of a path); true when every entry gave one value for
// every variable.
bool CPCAnalyzeAction::ReadValues(const char* fullPath, std::vector<double>& values) const {
  tinyxml2::XMLDocument document;
  if (document.LoadFile(fullPath) != tinyxml2::XML_SUCCESS) return false;
  const std::vector<std::string> entries = SplitList(m_settings.paramPaths.c_str(), true);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // An empty entry adds no value, so the count check at the end turns the file down.
    if (entries[i].empty()) continue;
    const IConstCaptureParam* param = i < m_params.size() ? m_params[i] : nullptr;
    std::vector<std::string> parts;
    std::string part;
    // The appended slash closes the last part. "osc/pitch/value" gives three parts: the elements
    // osc and pitch, walked below the root, and the attribute value, read from pitch.
    for (char c : entries[i] + "/") {
      if (c != '/') {
        part.push_back(c);
        continue;
      }
      parts.push_back(part);
      part.clear();
    }
    const tinyxml2::XMLElement* element = document.FirstChildElement();
    for (std::size_t p = 0; element && p + 1 < parts.size(); ++p)
      element = element->FirstChildElement(parts[p].c_str());
    const char* text = element ? element->Attribute(parts.back().c_str()) : nullptr;
    // A missing element or attribute gives the parameter's default, or 0 without a parameter, so a
    // file lacking some settings still becomes a sample.
    double value = param ? param->GetInfo().GetDefaultValue() : 0.0;
    if (text) {
      value = 0;
      Core::ParseDouble(text, value);
    }
    // Samples are kept as positions, the same scale that PCProject feeds in and PCSynthesize gets
    // back.
    if (param) value = ToPosition(param->GetInfo(), value);
    values.push_back(value);
  }
  const std::size_t variables = static_cast<std::size_t>(m_working.GetModel().GetVariablesCount());
  // With 8 parameters and 7 entries, for example, no file is accepted.
  return entries.size() == values.size() && values.size() == variables;
}

// ---- PCProject

bool CPCProjectAction::OnLink(IAppModelConnect& connect) {
  Core::IMessageLog* log = GetMessageLog();
  m_property =
      LookUp<const DataModel::IConstCaptureCustomProperty>(connect, m_settings.propertyId, log, "property");
  m_x = LookUp<ICaptureParam>(connect, m_settings.xParamId, log, "param");
  m_y = LookUp<ICaptureParam>(connect, m_settings.yParamId, log, "param");
  m_params.clear();
  // Unresolved entries are kept as null so that the others stay at the index of their variable in
  // the analysis.
  for (const std::string& id : SplitList(m_settings.paramIds.c_str(), false))
    m_params.push_back(LookUp<ICaptureParam>(connect, id, log, "parameter"));
  return m_property && m_x && m_y;
}

void CPCProjectAction::OnUnlink() {
  m_property = nullptr;
  m_x = nullptr;
  m_y = nullptr;
}

void CPCProjectAction::Run() {
  const CPCADataPropertyValue* analysis = AnalysisOf(m_property);
  if (!analysis || !m_x || !m_y) return;
  const std::size_t count = m_params.size();
  // The analysis must have been made with as many variables as there are parameters here, and a
  // two-dimensional map needs at least two.
  if (count != std::size_t(analysis->GetModel().GetVariablesCount()) || count < 2) return;
  std::vector<double> positions(count, 0.0);
  // An entry that did not resolve (reported at link) stands at position 0.
  for (std::size_t i = 0; i < count; ++i) {
    if (m_params[i]) positions[i] = ToPosition(m_params[i]->GetInfo(), m_params[i]->GetValue());
  }
  double x = 0, y = 0;
  analysis->GetMap().Project(positions.data(), static_cast<std::int32_t>(count), x, y);
  // Points outside the map are moved to its edge, and an undefined coordinate becomes 0.
  x = Unit(x, 0);
  y = Unit(y, 0);
  // Both captures open before either value is written and close after both, so x and y change
  // within overlapping edits.
  m_x->BeginCapture();
  m_y->BeginCapture();
  m_x->SetValue(ToValue(m_x->GetInfo(), x));
  m_y->SetValue(ToValue(m_y->GetInfo(), y));
  m_x->EndCapture();
  m_y->EndCapture();
}

// ---- PCSynthesize

bool CPCSynthesizeAction::OnLink(IAppModelConnect& connect) {
  Core::IMessageLog* log = GetMessageLog();
  m_property =
      LookUp<const DataModel::IConstCaptureCustomProperty>(connect, m_settings.propertyId, log, "property");
  m_x = LookUp<const IConstCaptureParam>(connect, m_settings.xParamId, log, "param");
  m_y = LookUp<const IConstCaptureParam>(connect, m_settings.yParamId, log, "param");
  // Captures on x or y are passed on to the targets, so a user's drag on the map is also one edit
  // of each target. An axis that was found is listened to even when linking fails, and OnUnlink
  // skips null axes in the same way.
  for (const IConstCaptureParam* axis : {m_x, m_y}) {
    if (!axis) continue;
    axis->GetBeginCaptureEvents().AddListener(&m_begin);
    axis->GetEndCaptureEvents().AddListener(&m_end);
  }
  if (!m_settings.closestItemParamId.empty())
    m_closest = LookUp<ICaptureParam>(connect, m_settings.closestItemParamId, log, "param");
  m_targets.clear();
  for (const std::string& id : SplitList(m_settings.paramIds.c_str(), false))
    m_targets.push_back(LookUp<ICaptureParam>(connect, id, log, "parameter"));
  return m_property && m_x && m_y;
}

void CPCSynthesizeAction::OnUnlink() {
  // The listeners must be removed before the axis pointers are cleared, as nothing else leads back
  // to their events.
  for (const IConstCaptureParam* axis : {m_x, m_y}) {
    if (!axis) continue;
    axis->GetBeginCaptureEvents().RemoveListener(&m_begin);
    axis->GetEndCaptureEvents().RemoveListener(&m_end);
  }
  m_property = nullptr;
  m_x = nullptr;
  m_y = nullptr;
  m_closest = nullptr;
}

void CPCSynthesizeAction::BeginNested() {
  // Only the outermost begin reaches the targets. When x and y are dragged together the depth goes
  // 0, 1, 2 and back, and the targets see one begin and one end. Run nests its own pair in the
  // same count.
  if (m_captureDepth++ != 0) return;
  for (ICaptureParam* target : m_targets)
    if (target) target->BeginCapture();
}

void CPCSynthesizeAction::EndNested() {
  // An end without a matching begin, as when linking happened during a drag, is ignored instead of
  // taking the depth below zero.
  if (m_captureDepth == 0 || --m_captureDepth != 0) return;
  for (ICaptureParam* target : m_targets)
    if (target) target->EndCapture();
}

bool CPCSynthesizeAction::IsLocked(const ICaptureParam& target) const {
  const Runtime::IClonableNamedObjectsFactory* metadata = target.GetInfo().GetMetadataFactory();
  if (!metadata) return false;
  const char* id = Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get();
  // The object is created just for this query, so its value is read before it goes back to the
  // same factory under the same identifier. Without metadata or a "locked" entry the target counts
  // as unlocked.
  auto* locked = static_cast<IConstCaptureParam*>(metadata->CreateObject("locked", id, nullptr));
  if (!locked) return false;
  const bool result = locked->GetValue() != 0;
  metadata->DestroyObject(locked, id);
  return result;
}

void CPCSynthesizeAction::Run() {
  const CPCADataPropertyValue* analysis = AnalysisOf(m_property);
  if (!analysis || !m_x || !m_y) return;
  const double px = ToPosition(m_x->GetInfo(), m_x->GetValue());
  const double py = ToPosition(m_y->GetInfo(), m_y->GetValue());
  const std::int32_t variables = analysis->GetModel().GetVariablesCount();
  // With 10 targets and 8 variables only the first 8 targets are written. A negative count is
  // raised to 0 before it becomes unsigned, where it would turn into a huge size.
  const std::size_t width = std::min(m_targets.size(), std::size_t(std::max(variables, 0)));
  if (width == 0) return;
  // The buffer holds every variable even when there are fewer targets, because the map is told to
  // fill that many.
  std::vector<double> values(static_cast<std::size_t>(variables), 0.0);
  const std::int32_t closest = analysis->GetMap().Synthesize(px, py, values.data(), variables);
  // A negative result means there is nothing to apply, so it returns before a capture is opened.
  if (closest < 0) return;
  BeginNested();
  for (std::size_t i = 0; i < width; ++i) {
    ICaptureParam* target = m_targets[i];
    // An entry that did not resolve (reported at link) is left out.
    if (!target || (m_settings.ignoreLocked && IsLocked(*target))) continue;
    double v = Unit(values[i], 1);
    const double current = ToPosition(target->GetInfo(), target->GetValue());
    // Rounding noise is removed: 0.99999999995 becomes exactly 1, and 0.30000000005 over a current
    // 0.3 becomes the current position again. The ends are tested first, so a position next to 0
    // or 1 lands on the end itself.
    if (v < 1e-10) {
      v = 0;
    } else if (v > 0.9999999999) {
      v = 1;
    } else if (std::fabs(v - current) < 1e-10) {
      v = current;
    }
    target->SetValue(ToValue(target->GetInfo(), v));
  }
  EndNested();
  // Written after the targets' nested capture is closed, in an edit of its own.
  if (m_closest) WriteCaptured(*m_closest, static_cast<double>(closest));
}

// ---- Factories

namespace {

// A missing attribute becomes empty text, which OnLink takes as an optional object not asked for.
std::string Text(const IConstNamedAttributes& attributes, const char* name) {
  const char* text = attributes.GetAttribute(name);
  return text ? text : "";
}

CPCSettings CommonSettings(const IConstNamedAttributes& attributes) {
  CPCSettings s;
  s.propertyId = Text(attributes, "property_id");
  s.paramIds = Text(attributes, "param_ids");
  return s;
}

}  // namespace

// The new action is handed over as a raw pointer, so the caller takes ownership; the other two
// factories do the same.
ICustomAction* CPCAnalyzeActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  CPCSettings s = CommonSettings(attributes);
  s.resultsStringId = Text(attributes, "results_string_id");
  s.ioFilesCollectionId = Text(attributes, "io_files_collection_id");
  s.resultsCollectionId = Text(attributes, "results_collection_id");
  s.paramPaths = Text(attributes, "param_paths");
  s.roots.Split(NormalizedPathAttribute(attributes, "root_path").c_str());
  s.wildcards = NormalizedPathAttribute(attributes, "wildcards");
  s.wildcardsStringId = Text(attributes, "wildcards_string_id");
  s.accuracyParamId = Text(attributes, "accuracy_param_id");
  s.currentFilePathStringId = Text(attributes, "current_file_path_string_id");
  return new CPCAnalyzeAction(std::move(s));
}

ICustomAction* CPCProjectActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  CPCSettings s = CommonSettings(attributes);
  s.xParamId = Text(attributes, "x_param_id");
  s.yParamId = Text(attributes, "y_param_id");
  return new CPCProjectAction(std::move(s));
}

ICustomAction* CPCSynthesizeActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  CPCSettings s = CommonSettings(attributes);
  s.xParamId = Text(attributes, "x_param_id");
  s.yParamId = Text(attributes, "y_param_id");
  s.closestItemParamId = Text(attributes, "closest_item_param_id");
  // Locked parameters are left alone unless the attribute turns this off.
  s.ignoreLocked = FlagAttribute(attributes, "ignore_locked_params", true);
  return new CPCSynthesizeAction(std::move(s));
}

}  // namespace Wexel::AppEngine::ModelActions

// The explicit instantiation emits the factory's code for this value type here, where the class is
// complete.
template struct Wexel::Runtime::TStaticFactory<Wexel::AppEngine::ModelActions::CPCADataPropertyValue,
                                               Wexel::DataModel::Objects::IDynamicPropertyValue>;
