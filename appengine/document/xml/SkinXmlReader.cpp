// The skins' XML reader over the XML library's SAX reader (see appengine/document/SkinXmlReader.h).
#include "appengine/document/SkinXmlReader.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Wexel::AppEngine::CSkinXmlEvents;

void InitializeXmlLibrary() {
  // The initialiser of a local static runs once per process, even with concurrent callers, so the
  // library is set up once and its shutdown is registered once, to run at exit.
  static const bool initialised = [] {
    try {
      xercesc::XMLPlatformUtils::Initialize("en_US");
    } catch (...) {
    }
    std::atexit([] { xercesc::XMLPlatformUtils::Terminate(); });
    return true;
  }();
  (void)initialised;
}

// A null text becomes an empty string, so callbacks given texts through here need no null check.
// The cast relies on XMLCh being a 16-bit unit like char16_t.
const char16_t* Text(const XMLCh* text) {
  static const char16_t kEmpty[] = {0};
  return text != nullptr ? reinterpret_cast<const char16_t*>(text) : kEmpty;
}

// Hands the reader's events on; no outside entity is ever read.
class CForwarder : public xercesc::DefaultHandler {
 public:
  explicit CForwarder(const CSkinXmlEvents& events) : m_events(events) {}

  void setDocumentLocator(const xercesc::Locator* const locator) override { m_locator = locator; }
  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xercesc::Attributes& attributes) override {
    // The two arrays are reused for each element and point to texts owned by the parser, so a
    // receiver must copy what it wants to keep beyond the callback. Entry i of one belongs to
    // entry i of the other; an element without attributes passes a count of 0.
    m_names.clear();
    m_values.clear();
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      m_names.push_back(Text(attributes.getQName(i)));
      m_values.push_back(Text(attributes.getValue(i)));
    }
    m_events.start(m_events.context, Text(qname), m_names.size(), m_names.data(), m_values.data(), Line());
  }
  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname) override {
    m_events.end(m_events.context, Text(qname), Line());
  }
  // Reports the requested entity and then answers with a source of zero bytes, so the parser has
  // something to read without opening systemId. The parser takes ownership of the returned object,
  // hence the plain new.
  xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override {
    m_events.entity(m_events.context, Text(systemId), Line());
    // The source refers to these buffers without copying them, so they are static and outlast it.
    static const XMLCh kNoId[] = {0};
    static const XMLByte kNothing[] = {0};
    return new xercesc::MemBufInputSource(kNothing, 0, kNoId, false);
  }
  void warning(const xercesc::SAXParseException& exception) override { Message(0, exception); }
  void error(const xercesc::SAXParseException& exception) override { Message(1, exception); }
  // The library's default handler throws here. This one only reports, so a malformed document
  // reaches the caller as a message of kind 2 and not as an exception.
  void fatalError(const xercesc::SAXParseException& exception) override { Message(2, exception); }

 private:
  // Gives 0 as long as the parser has supplied no locator.
  int Line() const { return m_locator ? static_cast<int>(m_locator->getLineNumber()) : 0; }
  void Message(int kind, const xercesc::SAXParseException& exception) {
    m_events.message(m_events.context, kind, Text(exception.getMessage()),
                     static_cast<int>(exception.getLineNumber()));
  }

  const CSkinXmlEvents& m_events;
  const xercesc::Locator* m_locator = nullptr;
  std::vector<const char16_t*> m_names, m_values;
};

}  // namespace

// C linkage and default visibility let the function be looked up by its plain name; the assertion
// below keeps its signature equal to the type callers use.
extern "C" __attribute__((visibility("default"))) int WexelReadSkinXml(const char* bytes, std::size_t size,
                                                                       const char16_t* systemId,
                                                                       unsigned entityLimit,
                                                                       const CSkinXmlEvents* events) {
  static_assert(std::is_same_v<decltype(&WexelReadSkinXml), Wexel::AppEngine::SkinXmlReadFunction>);
  InitializeXmlLibrary();
  try {
    // The forwarder and the security manager are declared before the reader because it keeps plain
    // pointers to both; being destroyed in reverse order, the reader goes first.
    CForwarder forwarder(*events);
    xercesc::SecurityManager security;
    // Caps the entity expansions of one document, so that entities nested in each other cannot
    // blow a small input up without bound.
    security.setEntityExpansionLimit(entityLimit);
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    reader->setContentHandler(&forwarder);
    reader->setErrorHandler(&forwarder);
    reader->setEntityResolver(&forwarder);
    reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &security);
    // With the last argument false the source borrows bytes, so the caller's buffer must stay
    // unchanged until parse returns. size counts bytes, not characters.
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), size,
                                      reinterpret_cast<const XMLCh*>(systemId), false);
    reader->parse(source);
  } catch (const xercesc::OutOfMemoryException&) {
    return Wexel::AppEngine::kSkinXmlOutOfMemory;
  }
  // Says that parsing ran to its end, not that the document was well-formed; errors are known only
  // from the message events.
  return Wexel::AppEngine::kSkinXmlRead;
}
