// The host's parameter identifiers: the core's input parameters from 0 (0 is the
// bypass), its output parameters, one program parameter, 16 MIDI program-change
// parameters and 16 x 130 MIDI controller parameters.
#pragma once

#include "adapters/vst3/VST3Events.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace WexelExt::VST3Plugin {

enum class EParamKind { kInput, kOutput, kProgram, kProgramChange, kController, kNone };

struct CParamLayout {
  int inputs = 0;   // N
  int outputs = 0;  // M

  static constexpr int kProgramChangeCount = kMIDIChannels;
  static constexpr int kControllerCount = kMIDIChannels * kControllersPerChannel;

  int ProgramId() const noexcept { return inputs + outputs; }
  int ProgramChangeBase() const noexcept { return ProgramId() + 1; }
  int ControllerBase() const noexcept { return ProgramChangeBase() + kProgramChangeCount; }
  int Count() const noexcept { return ControllerBase() + kControllerCount; }
  int ControllerId(int channel, int controller) const noexcept {
    return ControllerBase() + channel * kControllersPerChannel + controller;
  }

  EParamKind KindOf(Steinberg::Vst::ParamID id) const noexcept {
    const long long value = id;
    if (value < inputs) return EParamKind::kInput;
    if (value < ProgramId()) return EParamKind::kOutput;
    if (value == ProgramId()) return EParamKind::kProgram;
    if (value < ControllerBase()) return EParamKind::kProgramChange;
    if (value < Count()) return EParamKind::kController;
    return EParamKind::kNone;
  }
};

}  // namespace WexelExt::VST3Plugin
