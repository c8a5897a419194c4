// What a custom property value may need to know about where it lives, handed to it
// through the optional interfaces it answers: its description's metadata, the owner's
// named objects, the sample rate and the processing layout.
#pragma once

#include <cstdint>

#include "core/Command.h"
#include "core/DynamicObject.h"
#include "datamodel/NamedObjectsFactory.h"
#include "math/DynamicPropertyValue.h"

namespace Wexel::DataModel {

class IConstCustomPropertyInfo;

// The processing layout a value may depend on.
struct AudioProcessInfo {
  double sampleRate = 0;
  std::int32_t maxBlockSize = 0;
  std::int32_t inputCount = 0;
  std::int32_t outputCount = 0;
  std::int32_t connectedInputCount = 0;
  std::int32_t connectedOutputCount = 0;
};

class IMetadataConnect {
 public:
  static constexpr char InterfaceId[] = "{0C7CC0AC-17AF-464C-B487-4463DAC47516}";
  // metadata: borrowed while connected; null detaches.
  virtual void ConnectMetadata(const Runtime::IClonableNamedObjectsFactory* metadata) = 0;
  virtual ~IMetadataConnect() = default;
};

class IPreferencesConnect {
 public:
  static constexpr char InterfaceId[] = "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}";
  // objects: borrowed while connected; null detaches.
  virtual void ConnectObjects(const Runtime::INamedObjectsFactory* objects) = 0;
  virtual ~IPreferencesConnect() = default;
};

class IAudioSampleRate {
 public:
  static constexpr char InterfaceId[] = "{574C8AD2-6323-4f69-8F26-2E156B5F914C}";
  virtual double GetSampleRate() const = 0;
  virtual void SetSampleRate(double sampleRate) = 0;
  virtual ~IAudioSampleRate() = default;
};

class IAudioInit {
 public:
  static constexpr char InterfaceId[] = "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}";
  virtual void SetProcessInfo(const AudioProcessInfo& info) = 0;
  virtual ~IAudioInit() = default;
};

// Hands value what it answers for; every argument may be null. The sample rate is
// set only when it is a rate (above 0) and differs from the value's own, so a value
// that already has it is not touched. True when the value received anything.
bool InitCustomPropertyValue(Runtime::IDynamicObject* value, const IConstCustomPropertyInfo* linkSource,
                             const Runtime::INamedObjectsFactory* objects, const AudioProcessInfo* info);

// Takes back what a value was handed: the owner's objects and, with linkSource, the
// link to its description, so that it points at nothing its owner is about to free.
void DetachCustomPropertyValue(Runtime::IDynamicObject* value, bool linkSource);

// Prepares new values of one custom property (running it with a value does); a null
// value is ignored.
class ICustomPropertyInit : public virtual Core::TIArgCommand<Objects::IDynamicPropertyValue*> {
 public:
  // info: borrowed, outlives the initialiser.
  virtual void Connect(const IConstCustomPropertyInfo& info) = 0;
};

// How an editor prepares the values it makes the way their owner would.
class ICustomPropertyInitFactory {
 public:
  // A new initialiser, owned by the caller and not yet connected.
  virtual ICustomPropertyInit* CreateInit() = 0;
  virtual ~ICustomPropertyInitFactory() = default;
};

}  // namespace Wexel::DataModel
