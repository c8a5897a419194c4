// Message logs of loaders (skin parser, model factory, plug-in model): a memory log
// that is counted and reported after a load, and a log that writes lines to a file.
#pragma once

#include "core/CharString.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Wexel::Core {

enum EMessageType : std::int32_t {
  kMessageError = 0,
  kMessageWarning = 1,
  kMessageInformation = 2,
};

class IMessageLog {
 public:
  // Records one message of a type (EMessageType) with a level of detail.
  virtual void Log(std::int32_t type, const char* text, std::int32_t level) = 0;
  virtual ~IMessageLog() = default;
};

}  // namespace Wexel::Core

namespace Wexel::CoreUtilities {

// The modal message boxes of the windowing layer, which implements this interface;
// each call returns when the user closes the box. parent: a native window or null.
class IMessageBoxes {
 public:
  virtual void ShowErrorMessageBox(void* parent, const char* text, const char* title) = 0;
  virtual void ShowWarningMessageBox(void* parent, const char* text, const char* title) = 0;
  virtual void ShowInfoMessageBox(void* parent, const char* text, const char* title) = 0;
  virtual ~IMessageBoxes() = default;
};

class CMemMessageLog : public virtual Core::IMessageLog {
 public:
  struct CRecord {
    std::int32_t type;
    Core::CCharString text;
    std::uint32_t level;
  };

  CMemMessageLog() = default;

  void Log(std::int32_t type, const char* text, std::int32_t level) override;
  // Removes every record of the type; the others keep their order.
  virtual void RemoveMessages(std::int32_t type);
  virtual void Clear();
  virtual std::int32_t CountMessages(std::int32_t type) const;
  virtual std::int32_t CountAllMessages() const;

  const std::vector<CRecord>& GetRecords() const noexcept { return m_records; }

  // Shows the loading report of the skin at skinPath: errors (with warnings and
  // information as asked) in an error box, else warnings in a warning box, else logs
  // "Skin loading successful" and lists the information when asked. At most 100 lines.
  void ShowReport(IMessageBoxes& boxes, void* parent, bool showWarnings, bool showInformation,
                  const char* skinPath);
  // Writes the same report, without limit or prefixes, as lines of a file.
  void WriteReportToFile(const char* logPath, bool showWarnings, bool showInformation, const char* skinPath);
  // The same for a log file path that a skin names: the path is resolved inside the
  // user's data folder (ResolveSkinLogFilePath); false, and nothing written, when it
  // is refused.
  bool WriteReportToSkinLogFile(const char* skinLogPath, bool showWarnings, bool showInformation,
                                const char* skinPath);

 private:
  std::uint32_t m_level = 0xFFFFFFFFu;  // admits every message
  std::vector<CRecord> m_records;
};

// Writes each message as one line ("%s\n") of a text file; silent without a file.
class CFileMessageLog : public virtual Core::IMessageLog {
 public:
  // Replaces the file at path (UTF-8); a null path or a file that cannot be opened
  // gives a log that writes nothing.
  explicit CFileMessageLog(const char* path);
  CFileMessageLog(const CFileMessageLog&) = delete;
  CFileMessageLog& operator=(const CFileMessageLog&) = delete;
  ~CFileMessageLog() override;

  void Log(std::int32_t type, const char* text, std::int32_t level) override;

  const char* GetLastMessage() const noexcept { return m_lastMessage.CStr(); }
  bool HasErrors() const noexcept { return m_hasError; }
  bool HasWarnings() const noexcept { return m_hasWarning; }
  bool HasInformation() const noexcept { return m_hasInformation; }

 private:
  Core::CCharString m_lastMessage;
  Core::CCharString m_path;
  bool m_started = false;
  std::FILE* m_file = nullptr;
  bool m_written = false;
  bool m_hasError = false;
  bool m_hasWarning = false;
  bool m_hasInformation = false;
};

// Where a log file that a skin names is written: a skin is outside input and must
// not choose any file of the user's. The path's folders and file name ("/" or "\\"
// separated; a leading "/" or drive such as "C:" is dropped) are placed under the
// user's data folder ($XDG_DATA_HOME, default ~/.local/share), whose subfolders are
// created. Refused (false) for a null or empty path, one without a file name, one
// with a ".." component or a control character, or when the folder cannot be made.
bool ResolveSkinLogFilePath(const char* skinLogPath, Core::CCharString& path);

}  // namespace Wexel::CoreUtilities
