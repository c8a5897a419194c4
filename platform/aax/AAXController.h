// What an AAX host offers an effect's instance: its sample rate and stem formats, the packets
// it hands the process procedure, latency, and notifications.
#pragma once

#include <cstdint>

#include "platform/aax/AAXInterfaces.h"

class AAX_IController {
 public:
  virtual AAX_Result GetSampleRate(float* rate) const = 0;
  virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* format) const = 0;
  virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* format) const = 0;
  // The longest block the host will hand the process procedure.
  virtual AAX_Result GetMaximumBlockSize(std::int32_t* samples) const = 0;
  virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
  // Copies size bytes into the context field of the instance's next blocks.
  virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) = 0;
  virtual AAX_Result SendNotification(AAX_CTypeID type, const void* data, std::uint32_t size) = 0;

 protected:
  virtual ~AAX_IController() = default;
};

// Four characters as the host's 32-bit type identifiers spell them.
constexpr AAX_CTypeID AAX_FourCharCode(const char (&text)[5]) {
  return AAX_CTypeID(std::uint8_t(text[0])) << 24 | AAX_CTypeID(std::uint8_t(text[1])) << 16 |
         AAX_CTypeID(std::uint8_t(text[2])) << 8 | AAX_CTypeID(std::uint8_t(text[3]));
}
