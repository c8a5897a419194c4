#include "serialization/MessageLog.h"

#include "core/Path.h"

#include <algorithm>
#include <memory>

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
  m_records.push_back(CRecord{type, Core::CCharString(text), m_level});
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
