// The skins' XML reader: the XML library's SAX reader behind one entry point, in a library of
// its own that the skin parser loads at its first document, so that loading a plug-in module
// maps neither the XML library nor what comes in behind it (its URL reader's HTTP and TLS
// libraries, Kerberos, LDAP, ICU).
#pragma once

#include <cstddef>

namespace Wexel::AppEngine {

// The reader's file name, looked for beside the module that parses (in a program, through its
// run path). Not ending in ".so", so that a host scanning that folder for plug-ins passes it by.
inline constexpr char kSkinXmlReaderFile[] = "libwexel-skin-xml.so.1";
inline constexpr char kSkinXmlReaderEntry[] = "WexelReadSkinXml";

// What the reader tells of one document; texts are UTF-16 and end with 0. line is the line of
// the event. Exceptions the callbacks throw leave the read.
struct CSkinXmlEvents {
  void* context;
  void (*start)(void* context, const char16_t* name, std::size_t count, const char16_t* const* names,
                const char16_t* const* values, int line);
  void (*end)(void* context, const char16_t* name, int line);
  // kind: 0 a warning, 1 an error, 2 a fatal error.
  void (*message)(void* context, int kind, const char16_t* text, int line);
  // An external entity, which is never read: the reader goes on as if it were empty.
  void (*entity)(void* context, const char16_t* systemId, int line);
};

enum ESkinXmlReadResult { kSkinXmlRead = 0, kSkinXmlOutOfMemory = 1 };

// Reads one document of size bytes without validation, DTDs or outside entities, expanding at
// most entityLimit entities; systemId names it in messages.
using SkinXmlReadFunction = int (*)(const char* bytes, std::size_t size, const char16_t* systemId,
                                    unsigned entityLimit, const CSkinXmlEvents* events);

}  // namespace Wexel::AppEngine
