/*
 * Turns parse events back into markup. Each begin or end event goes to the base parser first, and
 * a tag is appended to the shared text buffer only when no handler took it, so handled elements
 * leave nothing in the output. An empty element still gets separate start and end tags. The buffer
 * grows until ClearText empties it.
 */
#include "appengine/document/SkinParserToXmlString.h"

#include <memory>

#include "core/TextUtilities.h"

namespace Wexel::AppEngine {

bool CSkinParserToXmlString::HandleBeginElement(const char* name,
                                                const Containers::IConstNamedAttributes& attributes,
                                                bool* handled) {
  bool taken = false;
  const bool result = CSkinParser::HandleBeginElement(name, attributes, &taken);
  if (handled) *handled = taken;
  if (taken) return result;
  m_text.Append("<");
  m_text.Append(name);
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
  // Both iterators step together, so the n-th name is written with the n-th value.
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next()) {
    std::unique_ptr<char[]> escaped(Core::EscapeXmlText(values->Current()));
    m_text.Append(" ");
    m_text.Append(names->Current());
    m_text.Append("=\"");
    m_text.Append(escaped.get());
    m_text.Append("\"");
  }
  m_text.Append(">\n");
  return result;
}

bool CSkinParserToXmlString::HandleEndElement(const char* name, bool* handled) {
  bool taken = false;
  const bool result = CSkinParser::HandleEndElement(name, &taken);
  if (handled) *handled = taken;
  if (taken) return result;
  m_text.Append("</");
  m_text.Append(name);
  m_text.Append(">\n");
  return result;
}

}  // namespace Wexel::AppEngine
