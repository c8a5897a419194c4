#include "serialization/MessageLog.h"

#include "core/Path.h"
#include "core/SpecialFolders.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Wexel::CoreUtilities {

using Core::kMessageError;
using Core::kMessageInformation;
using Core::kMessageWarning;

namespace {

constexpr int kMaxListedMessages = 100;
constexpr const char* kSeparator = "\n- ";
constexpr const char* kSuccess = "Skin loading successful";

// The skin's file name, or the default when it has none.
Core::CCharString ReportName(const char* skinPath, const char* fallback) {
  std::unique_ptr<char[]> name(Core::Path::GetFileName(skinPath ? skinPath : ""));
  if (!name || !name[0]) return Core::CCharString(fallback);
  return Core::CCharString(name.get());
}

}  // namespace

void CMemMessageLog::Log(std::int32_t type, const char* text, std::int32_t level) {
  if (static_cast<std::uint32_t>(level) > m_level) return;
  // A load logs from deep inside the skin's elements, which must not end because the process ran
  // out of memory: a message that cannot be kept is dropped.
  try {
    m_records.push_back(CRecord{type, Core::CCharString(text), m_level});
  } catch (const std::bad_alloc&) {
  }
}

void CMemMessageLog::RemoveMessages(std::int32_t type) {
  m_records.erase(
      std::remove_if(m_records.begin(), m_records.end(), [type](const CRecord& r) { return r.type == type; }),
      m_records.end());
}

void CMemMessageLog::Clear() { m_records.clear(); }

std::int32_t CMemMessageLog::CountMessages(std::int32_t type) const {
  std::int32_t count = 0;
  for (const CRecord& r : m_records)
    if (r.type == type && r.level <= m_level) ++count;
  return count;
}

std::int32_t CMemMessageLog::CountAllMessages() const {
  std::int32_t count = 0;
  for (const CRecord& r : m_records)
    if (r.level <= m_level) ++count;
  return count;
}

void CMemMessageLog::ShowReport(IMessageBoxes& boxes, void* parent, bool showWarnings, bool showInformation,
                                const char* skinPath) {
  const Core::CCharString name = ReportName(skinPath, "the skin");
  // Lists the records that line() words (null: left out), at most 100 of them.
  auto list = [&](Core::CCharString& text, auto&& line) {
    int listed = 0;
    for (const CRecord& r : m_records) {
      if (listed == kMaxListedMessages) {
        text.Append("\nToo many messages emitted, stopping now.");
        break;
      }
      const char* prefix = line(r);
      if (!prefix) continue;
      text.Append(kSeparator);
      text.Append(prefix);
      text.Append(r.text.CStr());
      ++listed;
    }
  };

  if (CountMessages(kMessageError) != 0) {
    Core::CCharString text("There were errors while loading ");
    text.Append(name.CStr());
    text.Append(":");
    list(text, [&](const CRecord& r) -> const char* {
      if (r.type == kMessageError) return "error: ";
      if (r.type == kMessageWarning) return showWarnings ? "warning: " : nullptr;
      if (r.type == kMessageInformation) return showInformation ? "info: " : nullptr;
      return nullptr;
    });
    boxes.ShowErrorMessageBox(parent, text.CStr(), "WEXML Loading Error");
    return;
  }
  if (CountMessages(kMessageWarning) != 0 && showWarnings) {
    Core::CCharString text("There were warnings while loading ");
    text.Append(name.CStr());
    text.Append(":");
    list(text, [&](const CRecord& r) -> const char* {
      if (r.type == kMessageWarning) return "warning: ";
      if (r.type == kMessageInformation) return showInformation ? "info: " : nullptr;
      return nullptr;
    });
    boxes.ShowWarningMessageBox(parent, text.CStr(), "WEXML Warning");
    return;
  }
  Log(kMessageInformation, kSuccess, 0);
  if (!showInformation) return;
  Core::CCharString text("Information logged while loading ");
  text.Append(name.CStr());
  text.Append(":");
  list(text, [](const CRecord& r) -> const char* { return r.type == kMessageInformation ? "" : nullptr; });
  boxes.ShowInfoMessageBox(parent, text.CStr(), "WEXML Info");
}

void CMemMessageLog::WriteReportToFile(const char* logPath, bool showWarnings, bool showInformation,
                                       const char* skinPath) {
  CFileMessageLog file(logPath);
  if (CountMessages(kMessageError) != 0) {
    Core::CCharString header("There were errors while loading ");
    header.Append(ReportName(skinPath, "the WEXML file").CStr());
    header.Append(":");
    file.Log(kMessageError, header.CStr(), 0);
    for (const CRecord& r : m_records) file.Log(r.type, r.text.CStr(), 0);
    return;
  }
  if (CountMessages(kMessageWarning) != 0 && showWarnings) {
    Core::CCharString header("There were warnings while loading ");
    header.Append(ReportName(skinPath, "the skin").CStr());
    header.Append(":");
    file.Log(kMessageWarning, header.CStr(), 0);
    for (const CRecord& r : m_records)
      if (r.type == kMessageWarning || r.type == kMessageInformation) file.Log(r.type, r.text.CStr(), 0);
    return;
  }
  Log(kMessageInformation, kSuccess, 0);
  if (!showInformation) return;
  for (const CRecord& r : m_records)
    if (r.type == kMessageInformation) file.Log(r.type, r.text.CStr(), 0);
}

bool CMemMessageLog::WriteReportToSkinLogFile(const char* skinLogPath, bool showWarnings,
                                              bool showInformation, const char* skinPath) {
  Core::CCharString path;
  if (!ResolveSkinLogFilePath(skinLogPath, path)) return false;
  WriteReportToFile(path.CStr(), showWarnings, showInformation, skinPath);
  return true;
}

bool ResolveSkinLogFilePath(const char* skinLogPath, Core::CCharString& path) {
  if (skinLogPath == nullptr || *skinLogPath == 0) return false;
  std::string text(skinLogPath);
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  // A drive ("C:") stays absolute for stored data but names nothing here.
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    text.erase(0, 2);
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '/' && text[i] != '\\') {
      part.push_back(text[i]);
      continue;
    }
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  // The last component must be a file name.
  const char last = text.empty() ? '/' : text.back();
  if (parts.empty() || last == '/' || last == '\\') return false;
  char* base = nullptr;
  const int error = System::GetProgramDataFolder(&base);
  std::string folder = base != nullptr ? base : "";
  delete[] base;
  if (error != 0 || folder.empty()) return false;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder += "/" + parts[i];
  if (!Platform::CreateFolderChain(folder, 0700)) return false;
  path = (folder + "/" + parts.back()).c_str();
  return true;
}

CFileMessageLog::CFileMessageLog(const char* path) : m_path(path) {
  if (path && *path) m_file = std::fopen(path, "w");
}

CFileMessageLog::~CFileMessageLog() {
  if (m_file) std::fclose(m_file);
}

void CFileMessageLog::Log(std::int32_t type, const char* text, std::int32_t) {
  m_started = true;
  m_lastMessage = text;
  if (m_file) {
    std::fprintf(m_file, "%s\n", text ? text : "");
    m_written = true;
  }
  if (type == kMessageError) m_hasError = true;
  if (type == kMessageWarning) m_hasWarning = true;
  if (type == kMessageInformation) m_hasInformation = true;
}

}  // namespace Wexel::CoreUtilities
