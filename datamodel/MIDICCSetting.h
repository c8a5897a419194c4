// The MIDI controller and automation setting of one control, implemented by the
// plug-in core; declared here because the control-position conversions read it.
#pragma once

#include "core/EventProvider.h"

namespace Wexel::Audio::Plugin {

// Every setter compares first: an equal value changes nothing and fires nothing; a
// different one is stored and the changed events fire once. No setter checks ranges.
class IMIDICCSetting {
 public:
  virtual void SetMIDIEnabled(bool enabled) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  // Message type: 0 "CC", 1 "NoteOnOff", 2 "Note".
  virtual int GetType() const = 0;
  virtual void SetType(int type) = 0;
  // 0 = every channel, 1..16 = that channel.
  virtual int GetChannel() const = 0;
  virtual void SetChannel(int channel) = 0;
  virtual int GetNumber() const = 0;
  virtual void SetNumber(int number) = 0;
  virtual void SetAutomationEnabled(bool enabled) = 0;
  virtual bool IsAutomationEnabled() const = 0;
  // Response-curve code (see GetMappingFunctionPair).
  virtual int GetCurve() const = 0;
  virtual void SetCurve(int curve) = 0;
  // Parameter values (in the parameter's units) at control positions 0 and 1, before
  // the response curve.
  virtual double GetMin() const = 0;
  virtual void SetMin(double value) = 0;
  virtual double GetMax() const = 0;
  virtual void SetMax(double value) = 0;
  virtual Core::IEventProvider& GetChangedEvents() = 0;
  virtual ~IMIDICCSetting() = default;
};

}  // namespace Wexel::Audio::Plugin
