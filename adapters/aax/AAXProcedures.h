// The procedures the description registers: the creation of an instance's effect parameters
// (procedure 0, an AAX_CEffectParameters) and GUI (procedure 1), and the process procedure.
#pragma once

#include "platform/aax/AAXInterfaces.h"

namespace WexelExt::AAXPlugin {

constexpr AAX_CProcPtrID kEffectParametersProcId = 0;
constexpr AAX_CProcPtrID kEffectGUIProcId = 1;

void* CreateAAXPluginParameters();
void* CreateAAXPluginGUI();
void AAXPluginProcess(void* const instancesBegin[], const void* instancesEnd);

}  // namespace WexelExt::AAXPlugin
