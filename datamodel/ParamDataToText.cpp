/*
 * Expands a template into a text for one parameter in a single pass from left to right: plain
 * stretches are copied, and known placeholders are replaced by formatted numbers, description
 * texts or converter texts. The numeric placeholders share one formatter, whose change events are
 * forwarded to this object's own, so a listener hears of template and format changes in one place.
 */
#include "datamodel/ParamDataToText.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "core/TextFunctions.h"
#include "datamodel/StringInfo.h"

namespace Wexel::DataModel::Objects {

namespace {

constexpr char kConstStringId[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";

// Appends a new[] text handed over by a converter and frees it.
void AppendOwned(Core::CCharString& out, char* text) {
  // Taken over before appending, so the text is freed even if Append throws.
  std::unique_ptr<char[]> owned(text);
  out.Append(owned.get());
}

// The "display_name" metadata item when the description has one, else its name.
void AppendDisplayName(Core::CCharString& out, const IConstParamInfo& info) {
  const Runtime::IClonableNamedObjectsFactory* metadata = info.GetMetadataFactory();
  if (metadata) {
    using ConstString = TIConstCaptureObject<const char*, IConstStringInfo>;
    if (auto* item =
            static_cast<ConstString*>(metadata->CreateObject("display_name", kConstStringId, nullptr))) {
      out.Append(item->GetValue());
      // The factory that made the item gets the first chance to destroy it; it is deleted here
      // only when the factory returns false.
      if (!metadata->DestroyObject(item, kConstStringId)) delete item;
      return;
    }
  }
  out.Append(info.GetName());
}

}  // namespace

CParamDataToText::CParamDataToText(const char* valueFormat, bool valueSuffix, const char* textTemplate)
    : m_valueToText(valueFormat, valueSuffix, "{value}"), m_template(textTemplate) {
  m_valueToText.GetChangedEvents().AddListener(&m_formatterListener);
}

CParamDataToText::~CParamDataToText() {
  // Members are destroyed in reverse order of declaration, so without this the formatter's event
  // provider would outlive a listener it still points at.
  m_valueToText.GetChangedEvents().RemoveListener(&m_formatterListener);
}

void CParamDataToText::SetTextFormat(const char* textTemplate) {
  // Null counts as an empty template, so null on an already empty one does not notify.
  if (m_template.Equals(textTemplate ? textTemplate : "")) return;
  m_template = textTemplate;
  m_changeEvents.Notify();
}

void CParamDataToText::AppendNumber(Core::CCharString& out, double value) const {
  char* text = nullptr;
  m_valueToText.ValueToText(value, &text);
  AppendOwned(out, text);
}

void CParamDataToText::FormatText(const TIConstCaptureObject<double, IConstParamInfo>& param,
                                  char** text) const {
  // The parameter's own text alone, a value text's usual template, is handed on as it comes.
  if (m_template.Equals("{as_string}")) {
    *text = param.GetValueAsText();
    if (!*text) *text = Core::DuplicateString("");
    return;
  }
  *text = nullptr;
  const IConstParamInfo& info = param.GetInfo();
  const char* source = m_template.CStr();
  Core::CCharString result;
  int copied = 0;
  int scan = 0;
  for (;;) {
    const int open = Core::FindChar(source, '{', scan);
    // A negative index and the index of the terminating zero both mean that nothing was found.
    if (open < 0 || source[open] == 0) break;
    result.AppendChars(source + copied, open - copied);
    // In "a{{b" the "a" is already copied, one "{" is added and both positions move to 3, so the
    // result is "a{b".
    if (source[open + 1] == '{') {
      result.Append("{");
      copied = scan = open + 2;
      continue;
    }
    const int close = Core::FindChar(source, '}', open + 1);
    if (close < 0 || source[close] == 0) {
      copied = open;  // an unmatched "{" and the rest stay as they stand
      break;
    }
    // The name includes both braces and views the template without copying: "{min}" at 4 closes at
    // 8, which gives length 5.
    const std::string_view name(source + open, std::size_t(close - open + 1));
    if (name == "{value}") {
      AppendNumber(result, param.GetValue());
    } else if (name == "{unit}") {
      result.Append(info.GetUnit());
    } else if (name == "{min}") {
      AppendNumber(result, info.GetMin());
    } else if (name == "{max}") {
      AppendNumber(result, info.GetMax());
    } else if (name == "{default}") {
      AppendNumber(result, info.GetDefaultValue());
    } else if (name == "{comment}") {
      result.Append(info.GetComment());
    } else if (name == "{name}") {
      result.Append(info.GetName());
    } else if (name == "{display_name}") {
      AppendDisplayName(result, info);
    } else if (name == "{text_value}") {
      char* converted = nullptr;
      // Unlike "{value}", this uses the description's own converter, not this object's formatter.
      if (const IParamValueToText* converter = info.GetValueToText()) {
        converter->ValueToText(param.GetValue(), &converted);
      } else {
        FormatParamValue(param.GetValue(), &converted, info.GetType());
      }
      AppendOwned(result, converted);
    } else if (name == "{as_string}") {
      AppendOwned(result, param.GetValueAsText());
    } else {
      result.AppendChars(source + open, close - open + 1);
    }
    // Scanning resumes behind the placeholder in the template, so braces inside an inserted unit
    // or name are never expanded.
    copied = scan = close + 1;
  }
  result.Append(source + copied);
  *text = result.Detach();
  if (!*text) *text = Core::DuplicateString("");
}

}  // namespace Wexel::DataModel::Objects
