// Lists of serialisable records in the keyed vector form: the element count under
// the item word followed by "Count", then element i under the item word followed by
// the decimal index ("item0", "item1", ...).
#pragma once

#include <string>

#include "core/Collections.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

inline std::string ElementKey(const char* word, int index) {
  return std::string(word) + std::to_string(index);
}

// E is the element interface; elements must be ISerialize.
template <class E>
class TVectorSerializer : public virtual Serialization::ISerialize {
 public:
  TVectorSerializer(const Containers::IConstVector<E>& elements, const char* word) noexcept
      : m_elements(elements), m_word(word) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int count = m_elements.GetCount();
    bool ok = stream.WriteInt((std::string(m_word) + "Count").c_str(), count);
    for (int i = 0; i < count; ++i) {
      const auto& element = dynamic_cast<const Serialization::ISerialize&>(m_elements.GetAt(i));
      ok = stream.WriteObject(ElementKey(m_word, i).c_str(), element) && ok;
    }
    return ok;
  }

 private:
  const Containers::IConstVector<E>& m_elements;
  const char* m_word;
};

// Reads into the elements that exist: a stored count never resizes the list, and
// stored elements beyond it are ignored. A missing element keeps its values and
// fails the read, unless the stream is a current-format snapshot.
template <class E>
class TVectorDeSerializer : public virtual Serialization::IDeSerialize {
 public:
  TVectorDeSerializer(Containers::IVector<E>& elements, const char* word) noexcept
      : m_elements(elements), m_word(word) {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    bool ok = true;
    for (int i = 0; i < m_elements.GetCount(); ++i) {
      auto& element = dynamic_cast<Serialization::IDeSerialize&>(m_elements.GetAt(i));
      ok = stream.ReadObject(ElementKey(m_word, i).c_str(), element) && ok;
    }
    return ok ? true : stream.GetStreamFlag();
  }

 private:
  Containers::IVector<E>& m_elements;
  const char* m_word;
};

}  // namespace Wexel::Audio::Plugin
